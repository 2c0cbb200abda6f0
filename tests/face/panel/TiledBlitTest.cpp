/*
 * Compares a picture drawn in tiles with the same picture drawn as one image, pixel by pixel over
 * a sky colour. The test picture mixes opaque, half-clear and clear areas, so that the tiles have
 * to treat each kind rightly. A blit is first built from a picture already sized in device pixels
 * and then drawn with the scale that the graphics context carries. A second test draws through
 * clips and expects the pixels of an unclipped draw.
 */
#include "face/panel/TiledBlit.h"
#include "tests/support/FaceKit.h"

#include <gtest/gtest.h>

namespace
{
using namespace meridian;

// A picture with an opaque ground, a clear window with a soft edge, and ragged sizes.
juce::Image windowPicture (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colours::darkslateblue, 0, 0, juce::Colours::orange, (float) width,
                                             (float) height, false));
    g.fillAll();
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    for (int y = height / 5; y < height / 2; ++y)
        for (int x = width / 7; x < width * 5 / 6; ++x)
        {
            // Pixels are premultiplied, so alpha and colours must be halved together. The mask
            // drops the bit that the shift carries in from the neighbouring byte: 0xff becomes
            // 0x7f in each byte on its own.
            auto* p = reinterpret_cast<uint32_t*> (pixels.getLinePointer (y)) + x;
            *p = (x == width / 7 || y == height / 5) ? (*p >> 1) & 0x7f7f7f7fu : 0u; // half-clear edge, clear inside
        }
    return image;
}

TEST (TiledBlit, DrawsExactlyTheArgbPictureAndBlendsOnlyMixedTiles)
{
    for (const float scale : { 1.0f, 1.37f, 2.0f })
    {
        // At 1.37 this gives 412 by 242, a size that is no whole multiple of the design size.
        const int width = juce::roundToInt (301 * scale), height = juce::roundToInt (177 * scale);
        const auto picture = windowPicture (width, height);
        face::TiledBlit blit;
        blit.build (picture);

        auto drawOverSky = [&] (auto paint) {
            juce::Image target (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
            juce::Graphics g (target);
            g.fillAll (juce::Colours::skyblue);
            g.addTransform (juce::AffineTransform::scale (scale));
            paint (g);
            return target;
        };
        const auto expected = drawOverSky ([&] (juce::Graphics& g) {
            // The inverse scale cancels the context's own, so one picture pixel lands on one
            // target pixel.
            g.drawImageTransformed (picture, juce::AffineTransform::scale (1.0f / scale));
        });
        const auto tiled = drawOverSky ([&] (juce::Graphics& g) { blit.draw (g, scale); });
        int differing = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                differing += test::colourDistance (expected.getPixelAt (x, y), tiled.getPixelAt (x, y)) > 1;
        // A distance of 1 is let through as rounding; anything above it counts as a differing
        // pixel.
        EXPECT_EQ (differing, 0) << scale;

        // Only the window's soft edge blends: a band of tiles along its two edges.
        EXPECT_LT (blit.blendedPixels(), width * height / 10) << scale;
        // With the limit above, this shows that the ground is not blended too: at scale 1 fewer
        // than 5327 of the 53277 pixels may be.
        EXPECT_GT (blit.opaqueRuns(), 0) << scale;
    }
}
} // namespace

namespace
{
TEST (TiledBlit, AClippedRepaintDrawsTheSamePixelsInsideItsClip)
{
    // A repaint of part of the picture (the sky behind the glass) skips the pieces outside it.
    const float scale = 1.37f;
    const int width = juce::roundToInt (301 * scale), height = juce::roundToInt (177 * scale);
    const auto picture = windowPicture (width, height);
    face::TiledBlit blit;
    blit.build (picture);
    auto paint = [&] (juce::Rectangle<int> clip) {
        juce::Image target (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        juce::Graphics g (target);
        g.fillAll (juce::Colours::skyblue);
        g.addTransform (juce::AffineTransform::scale (scale));
        // An empty clip stands for no clip at all. The clip is set after the transform, so it is
        // in design units.
        if (! clip.isEmpty())
            g.reduceClipRegion (clip);
        blit.draw (g, scale);
        return target;
    };
    const auto whole = paint ({});
    // The first clip holds the corner of the window's soft edge, at about (58, 48) in device
    // pixels. The others lie on opaque ground and reach the picture's borders.
    for (const auto clip : { juce::Rectangle<int> (40, 30, 90, 40), { 0, 0, 301, 12 }, { 250, 150, 51, 27 } })
    {
        const auto part = paint (clip);
        // The first clip scales to 54.8 to 178.1 across and is widened to whole pixels, 54 to 179.
        // The comparison then leaves out a rim of one pixel, where the clip's edge cuts through
        // pixels, and is exact everywhere else.
        const auto inside = (clip.toFloat() * scale).getSmallestIntegerContainer().getIntersection (part.getBounds());
        int differing = 0;
        for (int y = inside.getY(); y < inside.getBottom(); ++y)
            for (int x = inside.getX(); x < inside.getRight(); ++x)
                differing += part.getPixelAt (x, y) != whole.getPixelAt (x, y)
                             && (clip.toFloat() * scale).reduced (1.0f).contains ((float) x, (float) y);
        EXPECT_EQ (differing, 0) << clip.toString();
    }
}
} // namespace
