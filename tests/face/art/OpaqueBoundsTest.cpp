/*
 * Tests the rectangle around the pixels of an image with alpha above 128, both measured directly
 * and through a cache. The cache must tell pixel buffers apart, share an entry between copies of
 * one image and drop entries for images that no longer exist.
 */
#include "face/art/OpaqueBounds.h"

#include <gtest/gtest.h>

namespace
{
using namespace meridian;

// The image starts clear, so only the listed pixels can count.
juce::Image withPixels (int width, int height, std::initializer_list<std::tuple<int, int, uint8_t>> pixels)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    for (const auto& [x, y, alpha] : pixels)
        image.setPixelAt (x, y, juce::Colour (alpha, alpha, alpha, alpha));
    return image;
}

TEST (OpaqueBounds, CountsOnlyAlphaAbove128AndMatchesTheCachedForm)
{
    struct Case { const char* what; juce::Image image; juce::Rectangle<float> expected; };
    // In the last case columns 1 to 8 and rows 2 to 6 count, giving 1, 2, 8, 5; the pixel at 9, 7
    // has alpha 128 and does not widen it.
    const Case cases[] = {
        { "null", {}, {} },
        { "1x1 opaque", withPixels (1, 1, { { 0, 0, 255 } }), { 0, 0, 1, 1 } },
        { "alpha 128 only", withPixels (5, 5, { { 2, 2, 128 }, { 4, 0, 60 } }), {} },
        { "alpha 129 counts", withPixels (5, 5, { { 2, 2, 128 }, { 3, 1, 129 } }), { 3, 1, 1, 1 } },
        { "spread", withPixels (10, 8, { { 1, 6, 200 }, { 8, 2, 255 }, { 9, 7, 128 } }), { 1, 2, 8, 5 } },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (face::opaqueBounds (c.image), c.expected) << c.what;
        EXPECT_EQ (face::cachedOpaqueBounds (c.image), c.expected) << c.what;
        EXPECT_EQ (face::cachedOpaqueBounds (c.image), c.expected) << c.what << " (second call)";
    }
}

TEST (OpaqueBounds, CopiesShareAnEntryAndEqualPixelsInAnotherBufferGetTheirOwn)
{
    const auto image = withPixels (4, 4, { { 1, 1, 255 } });
    face::cachedOpaqueBounds (image);
    // Taken after the first measurement, so entries left by other tests do not matter.
    const auto size = face::opaqueBoundsCacheSize();
    // Copying a juce::Image shares its pixel buffer, while createCopy below makes a new one.
    const juce::Image copy = image;
    face::cachedOpaqueBounds (copy);
    EXPECT_EQ (face::opaqueBoundsCacheSize(), size);

    auto twin = image.createCopy();
    face::cachedOpaqueBounds (twin);
    EXPECT_EQ (face::opaqueBoundsCacheSize(), size + 1);

    // The cache measures a live image once: pixels changed after measuring are not seen.
    twin.clear (twin.getBounds());
    EXPECT_EQ (face::cachedOpaqueBounds (twin), juce::Rectangle<float> (1, 1, 1, 1));
}

TEST (OpaqueBounds, AFreedImagesAddressNeverGivesItsBoundsToANewImage)
{
    // Freed and re-made buffers of one size are likely to land at one address.
    for (int x = 0; x < 40; ++x)
    {
        // The pixel moves one column each round, so a stale entry would give the previous column.
        const auto image = withPixels (40, 2, { { x, 1, 255 } });
        ASSERT_EQ (face::cachedOpaqueBounds (image), juce::Rectangle<float> ((float) x, 1, 1, 1)) << x;
    }
    EXPECT_LT (face::opaqueBoundsCacheSize(), 10u); // images nobody holds are let go
}
} // namespace
