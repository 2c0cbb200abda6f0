/*
 * Encodes images as WebP files, singly or as sprites in three sizes. writeWebp is the path to
 * disk: it checks the size, converts to ARGB, encodes in memory and only then touches the folder
 * and the file. The writeSprite overloads narrow down to the one taking a function, which queues
 * one job per size; the jobs share a single source image that the first of them makes. Records are
 * built from names alone, so a failure shows in the queue's list and not in the record.
 */
#include "face/export/WebpWriter.h"

#include "appkit/WholeFile.h"
#include "face/export/EncodeQueue.h"

#include <webp/encode.h>

#include <memory>
#include <mutex>
#include <vector>

namespace meridian::face
{
namespace
{
// Lets opaque pictures in an alpha format be stored without an alpha channel. It stops at the
// first pixel whose top byte, the alpha, is below 255.
bool hasTranslucentPixel (const juce::Image& image)
{
    if (! image.hasAlphaChannel())
        return false;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
    {
        // Reading a pixel as one 32-bit word needs the ARGB format, which writeWebp converts to
        // before encode is called.
        const auto* line = reinterpret_cast<const uint32_t*> (pixels.getLinePointer (y));
        for (int x = 0; x < image.getWidth(); ++x)
            if ((line[x] >> 24) != 255)
                return true;
    }
    return false;
}

// JUCE keeps ARGB pixels premultiplied while WebP expects straight colour, so each channel is
// divided by alpha. The rows are packed without padding, which encode relies on for its stride.
std::vector<uint8_t> unpremultipliedBgr (const juce::Image& argb, bool withAlpha)
{
    const int width = argb.getWidth(), height = argb.getHeight();
    const size_t channels = withAlpha ? 4 : 3;
    // The factors are widened before multiplying so that a large image cannot overflow int.
    std::vector<uint8_t> out ((size_t) width * (size_t) height * channels);
    const juce::Image::BitmapData pixels (argb, juce::Image::BitmapData::readOnly);
    uint8_t* write = out.data();
    for (int y = 0; y < height; ++y)
    {
        const auto* line = reinterpret_cast<const uint32_t*> (pixels.getLinePointer (y));
        for (int x = 0; x < width; ++x)
        {
            const uint32_t pixel = line[x];
            const uint32_t a = pixel >> 24;
            uint32_t r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
            // Alpha 0 would divide by zero, and its colour is invisible, so it is written as
            // black. Alpha 255 needs no change and skips the division.
            if (a == 0)
                r = g = b = 0;
            else if (a < 255)
            {
                // A red of 64 at alpha 128 gives 64 * 255 / 128 = 127. The cap covers a channel
                // larger than its alpha, which would otherwise wrap when cut to a byte.
                r = std::min (255u, r * 255 / a);
                g = std::min (255u, g * 255 / a);
                b = std::min (255u, b * 255 / a);
            }
            *write++ = (uint8_t) b;
            *write++ = (uint8_t) g;
            *write++ = (uint8_t) r;
            if (withAlpha)
                *write++ = (uint8_t) a;
        }
    }
    return out;
}

// An empty block means failure. The early returns come before the picture or the writer owns
// memory, so they have nothing to release.
juce::MemoryBlock encode (const juce::Image& argb, float quality)
{
    WebPConfig config;
    if (! WebPConfigInit (&config))
        return {};
    config.quality = juce::jlimit (0.0f, 100.0f, quality);
    config.method = 6;
    config.alpha_quality = 100;
    if (! WebPValidateConfig (&config))
        return {};

    const bool withAlpha = hasTranslucentPixel (argb);
    const auto pixels = unpremultipliedBgr (argb, withAlpha);
    WebPPicture picture;
    if (! WebPPictureInit (&picture))
        return {};
    picture.width = argb.getWidth();
    picture.height = argb.getHeight();
    // Bytes per row, which must match the channel count chosen in unpremultipliedBgr.
    const int stride = argb.getWidth() * (withAlpha ? 4 : 3);
    const int imported = withAlpha ? WebPPictureImportBGRA (&picture, pixels.data(), stride)
                                   : WebPPictureImportBGR (&picture, pixels.data(), stride);
    WebPMemoryWriter writer;
    WebPMemoryWriterInit (&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    juce::MemoryBlock bytes;
    // A failed import skips the encode but still reaches the two release calls below. The bytes
    // are copied out first because clearing the writer frees its memory.
    if (imported && WebPEncode (&config, &picture) && writer.size > 0)
        bytes.append (writer.mem, writer.size);
    WebPPictureFree (&picture);
    WebPMemoryWriterClear (&writer);
    return bytes;
}
} // namespace

// 16383 is the largest side the WebP format can hold.
bool fitsWebp (const juce::Image& image)
{
    return image.isValid() && image.getWidth() < 16384 && image.getHeight() < 16384;
}

bool writeWebp (const juce::File& target, const juce::Image& image, float quality)
{
    if (! fitsWebp (image))
        return false;
    // Encoding finishes before the folder is created or the file replaced, so a failed encode
    // leaves the disk as it was.
    const auto bytes = encode (image.convertedToFormat (juce::Image::ARGB), quality);
    if (bytes.isEmpty())
        return false;
    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return false;
    return quillmark::appkit::WholeFile::write (target, bytes.getData(), bytes.getSize());
}

juce::Image downscaled (const juce::Image& image, int width, int height)
{
    const int w = std::max (1, width), h = std::max (1, height);
    juce::Image current = image;
    // Halving in steps lets every source pixel count, where one big reduction could skip some. For
    // 1000 × 600 to 250 × 150, one pass gives 500 × 300, which is no longer more than twice the
    // target, and the last rescale finishes. The max stops a side that is already near its target
    // from shrinking past it.
    while (current.getWidth() > 2 * w || current.getHeight() > 2 * h)
        current = current.rescaled (std::max (w, current.getWidth() / 2), std::max (h, current.getHeight() / 2),
                                    juce::Graphics::highResamplingQuality);
    if (current.getWidth() != w || current.getHeight() != h)
        current = current.rescaled (w, h, juce::Graphics::highResamplingQuality);
    return current;
}

juce::var spriteRecord (const juce::String& name, const juce::String& key)
{
    auto* record = new juce::DynamicObject();
    record->setProperty (key, name + ".webp");
    record->setProperty (key + "1x", name + "@1x.webp");
    record->setProperty (key + "Half", name + "@half.webp");
    return juce::var (record);
}

juce::var writeSprite (const juce::File& folder, const juce::String& name, const juce::Image& image,
                       const juce::String& key, float halfQuality, juce::StringArray* failed)
{
    // Because the work is done by the time the overload returns, failedFiles is complete when it
    // is read below.
    EncodeQueue atOnce (0); // each encode runs inside add
    auto record = writeSprite (atOnce, folder, name, image, key, halfQuality);
    if (failed != nullptr)
        failed->addArray (atOnce.failedFiles());
    return record;
}

juce::var writeSprite (EncodeQueue& encodes, const juce::File& folder, const juce::String& name, const juce::Image& image,
                       const juce::String& key, float halfQuality)
{
    if (! image.isValid())
        return {};
    // The lambda copies the image handle, not its pixels; JUCE images share their pixel data.
    return writeSprite (encodes, folder, name, [image] { return image; }, key, halfQuality);
}

juce::var writeSprite (EncodeQueue& encodes, const juce::File& folder, const juce::String& name, std::function<juce::Image()> makeImage,
                       const juce::String& key, float halfQuality)
{
    // Shared by the three jobs and freed with the last of them, so it outlives this call.
    struct Made
    {
        std::once_flag once;
        std::function<juce::Image()> make;
        juce::Image image;
    };
    auto made = std::make_shared<Made>();
    made->make = std::move (makeImage);
    const auto write = [&] (const juce::String& file, int divisor, float quality) {
        encodes.addFile (file, [target = folder.getChildFile (file), made, divisor, quality] {
            // Whichever job comes first makes the image, and others arriving meanwhile wait for
            // it. Reading made->image without a lock is sound only after this call.
            std::call_once (made->once, [&made] { made->image = made->make(); });
            const auto& image = made->image;
            // The division rounds down and downscaled lifts 0 to 1, so a 3 pixel wide image still
            // gets a 1 pixel wide quarter size.
            const auto picture = divisor == 1 ? image : downscaled (image, image.getWidth() / divisor, image.getHeight() / divisor);
            return writeWebp (target, picture, quality);
        });
    };
    write (name + ".webp", 1, 70.0f);
    write (name + "@1x.webp", 2, 70.0f);
    write (name + "@half.webp", 4, halfQuality);
    return spriteRecord (name, key);
}

juce::var writeSingleSprite (const juce::File& folder, const juce::String& name, const juce::Image& image)
{
    const juce::String path = "sprites/" + name + ".webp";
    // Runs on the calling thread, and writeWebp creates the sprites folder when it is absent.
    if (! writeWebp (folder.getChildFile (path), image, 70.0f))
        return {};
    return path;
}
} // namespace meridian::face
