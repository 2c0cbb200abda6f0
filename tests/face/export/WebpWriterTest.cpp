/*
 * Checks the WebP writer by reading its files back, through libwebp directly and through the
 * program's own art loader. It covers when an alpha channel is stored, the change from
 * premultiplied to plain colour, refused sizes and targets, and that a failed write leaves an
 * older file as it was. It also covers the scaling behind the smaller sprite sizes and the record
 * that names them.
 */
#include "face/art/ArtFiles.h"
#include "face/export/WebpWriter.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ReadOnlyFolder.h"

#include <gtest/gtest.h>
#include <webp/decode.h>

namespace
{
using namespace meridian;

WebPBitstreamFeatures featuresOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    // Zeroed first, so a file that cannot be read gives zeros along with the failed check. The
    // check is an EXPECT because ASSERT cannot be used in a function that returns a value.
    WebPBitstreamFeatures features {};
    EXPECT_EQ (WebPGetFeatures (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize(), &features), VP8_STATUS_OK);
    return features;
}

juce::Image filled (int width, int height, juce::Colour colour)
{
    // The software type keeps the pixels in ordinary memory on every platform, not in a native
    // image.
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    image.clear (image.getBounds(), colour);
    return image;
}

TEST (WriteWebp, AlphaOnlyWhenSomePixelIsNotOpaque)
{
    vesper::test::TemporaryFolder folder;
    const auto opaque = folder.get().getChildFile ("nested/opaque.webp"); // the folder is made
    ASSERT_TRUE (face::writeWebp (opaque, filled (16, 8, juce::Colours::orange), 70.0f));
    EXPECT_FALSE (featuresOf (opaque).has_alpha);

    auto holed = filled (16, 8, juce::Colours::orange);
    // One clear pixel out of 128 is enough to need the alpha channel.
    holed.setPixelAt (3, 3, juce::Colours::transparentBlack);
    const auto alpha = folder.get().getChildFile ("alpha.webp");
    ASSERT_TRUE (face::writeWebp (alpha, holed, 70.0f));
    EXPECT_TRUE (featuresOf (alpha).has_alpha);

    // An RGB image is opaque by nature.
    const auto rgb = folder.get().getChildFile ("rgb.webp");
    // Quality 120 here and -5 below lie outside the 0 to 100 that libwebp accepts, so the writer
    // has to bring them into range for the write to succeed.
    ASSERT_TRUE (face::writeWebp (rgb, juce::Image (juce::Image::RGB, 8, 8, true), 120.0f));
    EXPECT_FALSE (featuresOf (rgb).has_alpha);
    EXPECT_TRUE (face::writeWebp (folder.get().getChildFile ("low.webp"), holed, -5.0f));
}

TEST (WriteWebp, HalfAlphaPixelsAreUnpremultipliedOnTheWay)
{
    vesper::test::TemporaryFolder folder;
    // Premultiplied red 128 at alpha 128 is red 255; red 64 is 127. Uniform, so lossy coding keeps it.
    for (const auto& [pixel, red] : { std::pair { 0x80800000u, 255 }, { 0x80400000u, 127 } })
    {
        juce::Image image (juce::Image::ARGB, 16, 16, true, juce::SoftwareImageType());
        {
            // The inner block ends the pixel access before the image is handed to the writer.
            juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    reinterpret_cast<uint32_t*> (pixels.getLinePointer (y))[x] = pixel;
        }
        const auto file = folder.get().getChildFile ("half.webp");
        ASSERT_TRUE (face::writeWebp (file, image, 100.0f));
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        int width = 0, height = 0;
        // Decoded by libwebp itself, because it returns plain, not premultiplied, colour; a
        // juce::Image would multiply it again and hide a mistake. The buffer belongs to the caller
        // and is released with WebPFree.
        uint8_t* rgba = WebPDecodeRGBA (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize(), &width, &height);
        ASSERT_NE (rgba, nullptr);
        // Four bytes a pixel; pixel 40 is column 8 of row 2, away from the edges.
        EXPECT_NEAR (rgba[4 * 40], red, 3) << red;
        EXPECT_NEAR (rgba[4 * 40 + 3], 128, 1) << red;
        WebPFree (rgba);
    }
}

TEST (WriteWebp, RefusesNullOversizedAndUnwritableTargets)
{
    vesper::test::TemporaryFolder folder;
    const auto target = folder.get().getChildFile ("kept.webp");
    EXPECT_FALSE (face::writeWebp (target, {}, 70.0f));
    EXPECT_FALSE (face::writeWebp (target, juce::Image (juce::Image::RGB, 16384, 1, true), 70.0f));
    // 16383 is the largest side WebP can hold, so the refusal must begin exactly one pixel above
    // it.
    EXPECT_TRUE (face::writeWebp (target, juce::Image (juce::Image::RGB, 16383, 1, true), 70.0f));

    // A parent that is a file cannot be made into a folder.
    const auto blocker = folder.get().getChildFile ("blocker");
    blocker.replaceWithText ("x");
    EXPECT_FALSE (face::writeWebp (blocker.getChildFile ("a.webp"), filled (4, 4, juce::Colours::red), 70.0f));
}

TEST (WriteWebp, AReadOnlyFolderOrAFullDiskFailsAndKeepsTheOldFile)
{
    vesper::test::TemporaryFolder folder;
    const auto old = folder.get().getChildFile ("old.webp");
    ASSERT_TRUE (old.replaceWithText ("old bytes"));
    {
        // The RIFF and chunk headers of a WebP file take 20 bytes on their own, so no picture fits
        // in 16. The block ends the limit before the next part.
        vesper::test::FileSizeLimit full (16);
        ASSERT_TRUE (full.ok);
        EXPECT_FALSE (face::writeWebp (old, filled (64, 64, juce::Colours::red), 70.0f));
    }
    // The old text must survive whole, which a writer that opened and emptied the target first
    // could not ensure.
    EXPECT_EQ (old.loadFileAsString(), "old bytes");

    vesper::test::ReadOnlyFolder locked (folder.get());
    VESPER_REQUIRE_READ_ONLY (locked);
    EXPECT_FALSE (face::writeWebp (old, filled (4, 4, juce::Colours::red), 70.0f));
    EXPECT_EQ (old.loadFileAsString(), "old bytes");
}

TEST (Downscaled, HalvesWhileMoreThanTwiceTheTargetThenMeetsItExactly)
{
    const juce::Image wide (juce::Image::ARGB, 4000, 1000, true);
    // The targets need not keep the 4:1 shape: each side must come out exactly as asked. Sides of
    // 0 or less are raised to 1, so { 0, -3 } gives a 1 × 1 image.
    for (const auto& [w, h] : { std::pair { 250, 62 }, { 300, 62 }, { 1000, 500 }, { 0, -3 } })
    {
        const auto small = face::downscaled (wide, w, h);
        EXPECT_EQ (small.getWidth(), std::max (1, w));
        EXPECT_EQ (small.getHeight(), std::max (1, h));
    }
    // No hard edges from skipped pixels: one-pixel stripes average to mid grey.
    juce::Image stripes (juce::Image::ARGB, 1024, 8, true, juce::SoftwareImageType());
    for (int x = 0; x < 1024; x += 2)
        for (int y = 0; y < 8; ++y)
            stripes.setPixelAt (x, y, juce::Colours::white);
    // Each result pixel covers 32 source columns, 16 white and 16 clear, which average to an alpha
    // near 128. A scaler that only picked single pixels would give 0 or 255.
    const auto grey = face::downscaled (stripes, 32, 1);
    // Leaves out four columns at each end and judges only the inside of the picture.
    for (int x = 4; x < 28; ++x)
        EXPECT_NEAR (grey.getPixelAt (x, 0).getAlpha(), 128, 24) << x;
}

TEST (WriteSprite, WritesThreeSizesAndDescribesThem)
{
    vesper::test::TemporaryFolder folder;
    // A null image gives a void record, not one that names files which do not exist.
    EXPECT_TRUE (face::writeSprite (folder.get(), "knob", {}, "knob", 80.0f).isVoid());
    // "knob" starts the file names and "art" the member names. The 64 × 40 image is written whole,
    // at half size as @1x and at a quarter as @half, which ends at 16 × 10.
    const auto record = face::writeSprite (folder.get(), "knob", filled (64, 40, juce::Colours::violet), "art", 80.0f);
    EXPECT_EQ (record["art"].toString(), "knob.webp");
    EXPECT_EQ (record["art1x"].toString(), "knob@1x.webp");
    EXPECT_EQ (record["artHalf"].toString(), "knob@half.webp");
    struct Size { const char* name; int width, height; };
    for (const auto& s : { Size { "knob.webp", 64, 40 }, Size { "knob@1x.webp", 32, 20 }, Size { "knob@half.webp", 16, 10 } })
    {
        const auto features = featuresOf (folder.get().getChildFile (s.name));
        EXPECT_EQ (features.width, s.width) << s.name;
        EXPECT_EQ (features.height, s.height) << s.name;
    }
    // The returned path is relative to the folder passed in and includes the sprites subfolder,
    // which the call makes itself.
    EXPECT_EQ (face::writeSingleSprite (folder.get(), "lamp", filled (8, 8, juce::Colours::red)).toString(), "sprites/lamp.webp");
    EXPECT_TRUE (folder.get().getChildFile ("sprites/lamp.webp").existsAsFile());
    EXPECT_TRUE (face::writeSingleSprite (folder.get(), "none", {}).isVoid());
}

TEST (WriteWebp, WrittenArtLoadsBackThroughTheArtLoader)
{
    vesper::test::TemporaryFolder folder;
    auto image = filled (40, 20, juce::Colours::transparentBlack);
    // The temporary Graphics ends with this statement, so the drawing is complete before the image
    // is written.
    juce::Graphics (image).fillAll (juce::Colours::white.withAlpha (0.5f));
    const auto file = folder.get().getChildFile ("back.webp");
    ASSERT_TRUE (face::writeWebp (file, image, 100.0f));
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    const auto back = face::decodeArt (bytes.getData(), bytes.getSize(), "back.webp");
    ASSERT_TRUE (back.isValid());
    // Compared with the source pixel and not a fixed 128, so rounding of the 0.5 while drawing
    // does not matter; 2 is left for the coding.
    EXPECT_NEAR (back.getPixelAt (10, 10).getAlpha(), image.getPixelAt (10, 10).getAlpha(), 2);
}
} // namespace
