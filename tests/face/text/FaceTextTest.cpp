/*
 * Paints curves onto transparent software images and judges them by single pixels and by the
 * amount of ink. The knee curve is checked first as a list of sample values and then as a drawing.
 * The images start clear, so any ink found was put there by the call under test.
 */
#include "face/text/FaceText.h"
#include "tests/support/FaceKit.h"

#include <gtest/gtest.h>

namespace
{
using namespace meridian;

juce::Image plotted (const std::vector<float>& values)
{
    juce::Image image (juce::Image::ARGB, 120, 80, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    face::plotCurve (g, values, juce::Colours::white, { 10.0f, 10.0f, 100.0f, 60.0f });
    return image;
}

TEST (PlotCurve, SpansTheAreaClampsAndNeedsTwoValues)
{
    // A single value spans no segment, so nothing is drawn.
    EXPECT_EQ (test::inkCount (plotted ({ 0.5f }), {}, 0), 0);
    const auto diagonal = plotted ({ 0.0f, 1.0f });
    EXPECT_GT (diagonal.getPixelAt (10, 70).getAlpha(), 100); // bottom left
    EXPECT_GT (diagonal.getPixelAt (109, 10).getAlpha(), 100); // top right
    EXPECT_GT (diagonal.getPixelAt (60, 40).getAlpha(), 100);
    EXPECT_EQ (diagonal.getPixelAt (10, 10).getAlpha(), 0);

    // These clamp to 0 and 1, which lie at y 70 and y 10, so the ink matches the diagonal's.
    const auto clamped = plotted ({ -3.0f, 7.0f });
    EXPECT_EQ (test::inkCount (clamped, {}, 0), test::inkCount (diagonal, {}, 0));
}

TEST (KneeCurve, RisesStraightBendsAt036AndIsFlatFrom048)
{
    const auto rising = face::kneeCurveValues (true);
    const auto falling = face::kneeCurveValues (false);
    ASSERT_EQ (rising.size(), 48u);
    EXPECT_EQ (rising.front(), 0.0f);
    EXPECT_EQ (rising.back(), 1.0f);
    for (size_t i = 0; i < 48; ++i)
    {
        // Dividing by 47 puts the last of the 48 samples at exactly 1. Sample 16 gives 0.340 and
        // expects 0.81 on the straight part; sample 23 gives 0.489 and must already be 1. Samples
        // 17 to 22 lie in the blend, where no exact value is expected.
        const float d = (float) i / 47.0f;
        if (d <= 0.36f)
        {
            EXPECT_NEAR (rising[i], d / 0.42f, 1e-6f) << i;
        }
        if (d >= 0.48f)
        {
            EXPECT_EQ (rising[i], 1.0f) << i;
        }
        if (i > 0)
        {
            EXPECT_GE (rising[i], rising[i - 1]) << i; // no dip at the blend
        }
        EXPECT_NEAR (falling[i], rising[47 - i], 1e-6f) << i;
    }

    juce::Image image (juce::Image::ARGB, 100, 40, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    face::drawKneeCurve (g, true, juce::Colours::white, { 0.0f, 0.0f, 100.0f, 40.0f });
    const auto columns = test::inkColumns (image, {}, 20);
    const auto rows = test::inkRows (image, {}, 20);
    EXPECT_NEAR (columns.first, 39.6 - 1, 1.5); // the plot 20.8 × 10 at (39.6, 15), stroke 1.8 wide
    EXPECT_NEAR (columns.last, 39.6 + 20.8, 1.5);
    EXPECT_NEAR (rows.first, 15 - 1, 1.5);
    EXPECT_NEAR (rows.last, 25, 1.5);
}
} // namespace
