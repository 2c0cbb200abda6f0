/*
 * Draws small sprites with drawArt and drawArtGlow onto a clear canvas and reads the pixels back.
 * Both functions place the opaque part of a sprite, not its whole image, so the expected edges
 * follow from the 20 × 10 block in blockSprite.
 */
#include "face/art/ArtDrawing.h"
#include "tests/support/FaceKit.h"

#include <gtest/gtest.h>

namespace
{
using namespace meridian;

// The tests draw around 60, 60, the exact middle of this canvas.
constexpr int canvas = 120;

template <typename Paint>
juce::Image paintInto (Paint paint)
{
    // A software image keeps drawing and pixel reads in JUCE's own renderer, whatever image type
    // the platform prefers.
    juce::Image image (juce::Image::ARGB, canvas, canvas, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    paint (g);
    return image;
}

// A 20 × 10 opaque block inside a 40 × 40 transparent sprite, off centre.
juce::Image blockSprite()
{
    juce::Image sprite (juce::Image::ARGB, 40, 40, true, juce::SoftwareImageType());
    juce::Graphics g (sprite);
    g.setColour (juce::Colours::orange);
    // The block's centre is 14, 11 while the sprite's is 20, 20, so placing by the whole image
    // would miss the expected edges.
    g.fillRect (4, 6, 20, 10);
    return sprite;
}

TEST (DrawArt, PlacesTheOpaquePartAtTheGivenWidthCentreAndAngle)
{
    const auto sprite = blockSprite();
    // Width 60 over the block's 20 is a scale of 3, so the block becomes 60 × 30: columns 30 to 89
    // and rows 45 to 74.
    const auto flat = paintInto ([&] (juce::Graphics& g) { face::drawArt (g, sprite, { 60, 60 }, 60, 0.0f, 1.0f); });
    EXPECT_NEAR (test::inkColumns (flat).first, 30, 1);
    EXPECT_NEAR (test::inkColumns (flat).last, 89, 1);
    EXPECT_NEAR (test::inkRows (flat).first, 45, 1);
    EXPECT_NEAR (test::inkRows (flat).last, 74, 1);

    // The last argument scales the height: 30 rows become 15.
    const auto squashed = paintInto ([&] (juce::Graphics& g) { face::drawArt (g, sprite, { 60, 60 }, 60, 0.0f, 0.5f); });
    EXPECT_NEAR (test::inkRows (squashed).last - test::inkRows (squashed).first + 1, 15, 1);

    const auto turned = paintInto ([&] (juce::Graphics& g) {
        face::drawArt (g, sprite, { 60, 60 }, 60, juce::MathConstants<float>::halfPi, 1.0f);
    });
    EXPECT_NEAR (test::inkRows (turned).first, 30, 1);
    EXPECT_NEAR (test::inkRows (turned).last, 89, 1);
}

TEST (DrawArt, FallsBackToAGreyBarForNullArtAndDrawsNothingForClearArt)
{
    // The bar stays level whatever the angle: tilted by 0.3, a 50 × 20 bar would span about 34
    // rows, not 20.
    const auto bar = paintInto ([] (juce::Graphics& g) { face::drawArt (g, {}, { 60, 60 }, 50, 0.3f, 1.0f); });
    EXPECT_EQ (bar.getPixelAt (60, 60), juce::Colours::grey);
    EXPECT_NEAR (test::inkColumns (bar).first, 35, 1);
    EXPECT_NEAR (test::inkColumns (bar).last, 84, 1);
    EXPECT_NEAR (test::inkRows (bar).last - test::inkRows (bar).first + 1, 20, 1);

    juce::Image clear (juce::Image::ARGB, 16, 16, true, juce::SoftwareImageType());
    // Alpha 128 is the highest value that still counts as clear, so this sprite has no opaque part
    // to place.
    clear.setPixelAt (3, 3, juce::Colours::white.withAlpha ((uint8_t) 128));
    const auto nothing = paintInto ([&] (juce::Graphics& g) {
        face::drawArt (g, clear, { 60, 60 }, 50, 0.0f, 1.0f);
        face::drawArtGlow (g, clear, juce::Colours::violet, { 60, 60 }, 50, 0.0f, 1.0f);
    });
    EXPECT_EQ (test::inkCount (nothing, {}, 0), 0);
}

TEST (DrawArtGlow, OutlinesTheDrawnPartAndIsSilentWithoutColourOrArt)
{
    const auto sprite = blockSprite();
    // The drawn part starts at column 30, so the samples at 31 and 27 lie just inside and just
    // outside its left edge.
    const auto glow = paintInto ([&] (juce::Graphics& g) {
        face::drawArtGlow (g, sprite, juce::Colours::violet, { 60, 60 }, 60, 0.0f, 1.0f);
    });
    EXPECT_GT (glow.getPixelAt (31, 60).getAlpha(), 100);     // on the outline
    EXPECT_LT (glow.getPixelAt (60, 60).getAlpha(), 20);      // the middle stays clear
    EXPECT_GT (glow.getPixelAt (27, 60).getAlpha(), 0);       // the shadow spills out

    const auto none = paintInto ([&] (juce::Graphics& g) {
        face::drawArtGlow (g, sprite, juce::Colours::violet.withAlpha ((uint8_t) 0), { 60, 60 }, 60, 0.0f, 1.0f);
        // Null art gives no glow at all, unlike drawArt, which falls back to a bar.
        face::drawArtGlow (g, {}, juce::Colours::violet, { 60, 60 }, 60, 0.0f, 1.0f);
    });
    EXPECT_EQ (test::inkCount (none, {}, 0), 0);
}
} // namespace
