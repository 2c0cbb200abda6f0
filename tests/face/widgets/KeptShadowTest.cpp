#include "face/widgets/KeptShadow.h"
#include "tests/support/PlaceCheck.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using meridian::face::KeptShadow;

/** What a drawing leaves on a grey ground, at a scale and a place at no whole pixel, through a clip. */
juce::Image drawn (const std::function<void (juce::Graphics&)>& draw, juce::Rectangle<int> clip)
{
    juce::Image image (juce::Image::ARGB, 120, 90, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff303038u));
    g.addTransform (juce::AffineTransform::scale (1.2249f).translated (0.37f, 0.61f));
    g.reduceClipRegion (clip);
    draw (g);
    return image;
}

TEST (KeptShadow, DrawsTheFrameworksShadowAgainFromTheKeptMask)
{
    juce::Path ring, wide;
    ring.addEllipse (20.3f, 14.6f, 31.0f, 31.0f);
    wide.addEllipse (40.0f, 30.0f, 40.0f, 22.0f);
    const auto colour = juce::Colour (0xe69c6bffu);
    KeptShadow kept;
    struct Case
    {
        const juce::Path& path;
        int radius;
        juce::Rectangle<int> clip;
    };
    // Each path and radius again, others between; then clips that cut the shadow.
    for (const auto& c : { Case { ring, 7, { 0, 0, 100, 80 } }, Case { wide, 7, { 0, 0, 100, 80 } }, Case { ring, 7, { 0, 0, 100, 80 } },
                           Case { ring, 3, { 0, 0, 100, 80 } }, Case { ring, 7, { 30, 20, 12, 40 } }, Case { ring, 7, { 0, 0, 100, 80 } } })
    {
        SCOPED_TRACE (c.radius);
        const auto expected = drawn ([&] (juce::Graphics& g) { juce::DropShadow (colour, c.radius, {}).drawForPath (g, c.path); }, c.clip);
        for (int again = 0; again < 2; ++again)
            EXPECT_EQ (meridian::test::changedShare (expected, drawn ([&] (juce::Graphics& g) { kept.draw (g, c.path, colour, c.radius); }, c.clip), nullptr, 0), 0.0f);
    }
}
} // namespace
