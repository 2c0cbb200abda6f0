/*
 * Draws a filter-curve sign on a clear image and checks its ink: where it lies, that the two kinds
 * mirror each other, and which way the curve runs.
 */
#include "face/widgets/FilterSign.h"
#include "tests/support/FaceKit.h"

#include <gtest/gtest.h>

namespace
{
using namespace meridian;

juce::Image sign (bool highPass, float size = 66.0f)
{
    // The image stays 66 × 66 whatever size is asked for, so a size of 0 can be checked for ink.
    juce::Image image (juce::Image::ARGB, 66, 66, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    face::drawFilterSign (g, highPass, juce::Colours::black, { 0.0f, 0.0f }, size);
    return image;
}

TEST (FilterSign, TheLowPassIsTheHighPassMirroredAndBothStayOnTheCap)
{
    const auto high = sign (true), low = sign (false);
    int worst = 0;
    for (int y = 0; y < 66; ++y)
        for (int x = 0; x < 66; ++x)
            worst = std::max (worst, std::abs ((int) high.getPixelAt (x, y).getAlpha() - (int) low.getPixelAt (65 - x, y).getAlpha()));
    // Column x is paired with 65 - x. Edge pixels may be covered a little differently on the two
    // sides, hence the allowance of 40 in 255.
    EXPECT_LE (worst, 40);

    // The cap of a 66-high key is 33 across, centred.
    const auto columns = test::inkColumns (high), rows = test::inkRows (high);
    ASSERT_FALSE (columns.empty());
    EXPECT_GE (columns.first, 17);
    EXPECT_LE (columns.last, 49);
    EXPECT_GE (rows.first, 17);
    EXPECT_LE (rows.last, 49);
}

TEST (FilterSign, AHighPassRisesFromTheLeftAndLevelsOffToTheRight)
{
    const auto high = sign (true);
    const auto columns = test::inkColumns (high);
    const auto inkAt = [&high] (int x) { return test::inkRows (high, juce::Colours::transparentBlack, 40, { x, 0, 2, 66 }); };
    const auto left = inkAt (columns.first + 1), right = inkAt (columns.last - 2);
    ASSERT_FALSE (left.empty());
    ASSERT_FALSE (right.empty());
    // Rows count downwards, so a larger last row at the left means the curve is lower there.
    EXPECT_GT (left.last, right.last + 4) << "low frequencies are cut";
    EXPECT_TRUE (test::inkColumns (sign (true, 0.0f)).empty()) << "no square, no sign";
}
} // namespace
