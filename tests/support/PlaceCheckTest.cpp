/*
 * Paints an orange box on a flat 200 x 100 ground in place of a control, so each expected share
 * and edge can be worked out by hand.
 */
#include "tests/support/PlaceCheck.h"

#include <gtest/gtest.h>

using namespace meridian::test;

namespace
{
juce::Image ground()
{
    juce::Image image (juce::Image::ARGB, 200, 100, true);
    image.clear (image.getBounds(), juce::Colour (0xff101018));
    return image;
}

juce::Image withBox (juce::Rectangle<int> box)
{
    auto image = ground();
    juce::Graphics g (image);
    g.setColour (juce::Colours::orange);
    g.fillRect (box);
    return image;
}
} // namespace

TEST (PlaceCheck, FindsMissingControlsAndStrayPaint)
{
    const std::vector<CheckedPlace> places { { "knob", { 10.0f, 10.0f, 20.0f, 20.0f }, 2.0f } };

    // At scale 2 the place covers pixels 20 to 60 each way, so the box fills 900 of its 1600
    // pixels, about 0.56.
    const auto good = checkPlaces (withBox ({ 24, 24, 30, 30 }), ground(), places, 2.0f);
    EXPECT_TRUE (good.passed());
    EXPECT_GT (good.places[0].inkInside, 0.5f);

    const auto missing = checkPlaces (ground(), ground(), places, 2.0f);
    EXPECT_TRUE (missing.places[0].onlyBackground);
    EXPECT_FALSE (missing.passed());

    // This box runs past the place and its glow, which ends at x = 64; getRight() is exclusive, so
    // the last painted column is 123.
    const auto stray = checkPlaces (withBox ({ 24, 24, 100, 30 }), ground(), places, 2.0f);
    EXPECT_FALSE (stray.passed());
    EXPECT_EQ (stray.strayArea.getRight(), 124);
    const auto overlay = drawPlaces (withBox ({ 24, 24, 100, 30 }), places, 2.0f, stray);
    EXPECT_EQ (overlay.getPixelAt (110, 27), juce::Colours::magenta);
    EXPECT_EQ (overlay.getPixelAt (150, 80), juce::Colour (0xff101018));

    juce::Image difference;
    EXPECT_FLOAT_EQ (changedShare (ground(), ground(), &difference), 0.0f);
    EXPECT_NEAR (changedShare (ground(), withBox ({ 0, 0, 20, 10 }), &difference), 200.0f / 20000.0f, 1e-6f);
    EXPECT_EQ (difference.getPixelAt (5, 5), juce::Colours::magenta);
    // A null image has no size, so it counts as all changed.
    EXPECT_FLOAT_EQ (changedShare (juce::Image(), ground(), nullptr), 1.0f);
}
