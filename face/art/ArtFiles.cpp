/*
 * Finds art files, reads them within a size limit and turns them into images or text. loadArt
 * passes the bytes to decodeArt, which chooses a WebP, PNG or JPEG decoder; each decoder checks
 * the dimensions before it allocates, unpacks to straight-alpha BGRA and ends in fromBgra. A
 * failure comes back as a null image with a reason, which loadArt hands to RefusalLog. Drawings
 * travel as text through loadArtText, and loadArtDrawing adds a note when the SVG screen refuses
 * one.
 */
#include "face/art/ArtFiles.h"

#include "face/art/svg/SvgScreen.h"

#include "resources/BoundedFile.h"
#include "resources/RefusalLog.h"
#include "resources/UserFolders.h"

#include <png.h>
#include <cstdio>
#include <jpeglib.h>
#include <webp/decode.h>

#include <csetjmp>
#include <cstdlib>
#include <memory>

namespace meridian::face
{
namespace
{
// The 64-bit parameters take the unsigned sizes of libpng and libjpeg without turning them
// negative, and the product is formed only after both sides are within maxArtSide.
bool sizeAllowed (int64_t width, int64_t height)
{
    return width >= 1 && height >= 1 && width <= maxArtSide && height <= maxArtSide
           && width * height <= maxArtPixels;
}

juce::String sizeRefusal (int64_t width, int64_t height)
{
    return "an image of " + juce::String (width) + " x " + juce::String (height) + " pixels is outside what art may be";
}

/** An ARGB image from straight-alpha BGRA rows: opaque pixels unchanged, others premultiplied
    as (c × a + 127) / 255. */
juce::Image fromBgra (const uint8_t* bgra, int width, int height)
{
    // Source rows are packed without padding, so each decoder must write with a stride of exactly
    // width × 4.
    const size_t stride = (size_t) width * 4;
    // The image is not cleared on creation, because the loops below write every pixel. The
    // software type keeps the pixels in ordinary memory.
    juce::Image image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* source = bgra + (size_t) y * stride;
        // The target row is looked up each time, since JUCE may pad its lines.
        auto* target = reinterpret_cast<uint32_t*> (pixels.getLinePointer (y));
        for (int x = 0; x < width; ++x, source += 4)
        {
            uint32_t b = source[0], g = source[1], r = source[2];
            const uint32_t a = source[3];
            if (a != 255)
            {
                // Adding 127 rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100. At alpha
                // 0 each channel becomes 0, as premultiplied pixels require.
                r = (r * a + 127) / 255;
                g = (g * a + 127) / 255;
                b = (b * a + 127) / 255;
            }
            target[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    return image;
}

juce::Image decodeWebp (const uint8_t* bytes, size_t size, juce::String& why)
{
    WebPBitstreamFeatures features;
    // This reads just the header, so an oversized image is turned down before memory is set aside
    // for it.
    if (WebPGetFeatures (bytes, size, &features) != VP8_STATUS_OK)
    {
        why = "not a WebP image";
        return {};
    }
    // The one-call decoder used below handles still images only, so animations are sorted out here
    // with a reason of their own.
    if (features.has_animation)
    {
        why = "an animated WebP image";
        return {};
    }
    if (! sizeAllowed (features.width, features.height))
    {
        why = sizeRefusal (features.width, features.height);
        return {};
    }

    const int width = features.width, height = features.height;
    const size_t stride = (size_t) width * 4;
    // The smart pointer releases the calloc block on each way out, including an exception from
    // fromBgra.
    std::unique_ptr<uint8_t, decltype (&std::free)> buffer (
        static_cast<uint8_t*> (std::calloc (stride * (size_t) height, 1)), &std::free);
    if (buffer == nullptr
        || WebPDecodeBGRAInto (bytes, size, buffer.get(), stride * (size_t) height, (int) stride) == nullptr)
    {
        why = buffer == nullptr ? "not enough memory for the image" : "the WebP image data is damaged";
        return {};
    }

    return fromBgra (buffer.get(), width, height);
}
/** PNG through libpng's simplified reader, which keeps its errors to itself (JUCE 7's reader
    over the system libpng crashes on a bad chunk CRC). */
juce::Image decodePng (const uint8_t* bytes, size_t size, juce::String& why)
{
    png_image png {};
    // libpng refuses the structure unless the version is set and the rest is zeroed.
    png.version = PNG_IMAGE_VERSION;
    if (! png_image_begin_read_from_memory (&png, bytes, size))
    {
        why = "PNG: " + juce::String (png.message);
        return {};
    }
    if (! sizeAllowed (png.width, png.height))
    {
        why = sizeRefusal (png.width, png.height);
        // After a successful begin, libpng holds its reading state in the structure, so leaving
        // before the finish call has to free it. A successful finish frees it itself.
        png_image_free (&png);
        return {};
    }
    // Begin fills in the file's own format, so this must come after it. It must also come before
    // PNG_IMAGE_SIZE, which works out the bytes from the format.
    png.format = PNG_FORMAT_BGRA;
    std::unique_ptr<uint8_t, decltype (&std::free)> buffer (static_cast<uint8_t*> (std::calloc (PNG_IMAGE_SIZE (png), 1)),
                                                            &std::free);
    // The row stride of 0 asks libpng for packed rows, the layout fromBgra expects.
    if (buffer == nullptr || ! png_image_finish_read (&png, nullptr, buffer.get(), 0, nullptr))
    {
        why = buffer == nullptr ? juce::String ("not enough memory for the image") : "PNG: " + juce::String (png.message);
        png_image_free (&png);
        return {};
    }
    return fromBgra (buffer.get(), (int) png.width, (int) png.height);
}
// base must stay the first member: libjpeg keeps a pointer to it, and leaveJpeg casts that pointer
// back to reach the jump buffer.
struct JpegErrors
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// libjpeg requires that its error exit does not return. This jumps to the setjmp in decodeJpeg,
// and the jump runs no destructors, so objects that need one must not be alive between the two.
[[noreturn]] void leaveJpeg (j_common_ptr info)
{
    std::longjmp (reinterpret_cast<JpegErrors*> (info->err)->jump, 1);
}

// Takes the place of libjpeg's default, which prints messages to stderr.
void keepJpegQuiet (j_common_ptr) {}

/** JPEG through libjpeg with an error exit of our own (JUCE 7's reader over the system libjpeg
    divides by zero on bogus sampling factors). A cut file is filled in by libjpeg; CMYK is refused. */
juce::Image decodeJpeg (const uint8_t* bytes, size_t size, juce::String& why)
{
    jpeg_decompress_struct info {};
    JpegErrors errors {};
    info.err = jpeg_std_error (&errors.base);
    errors.base.error_exit = leaveJpeg;
    errors.base.output_message = keepJpegQuiet;
    // The pointer is volatile because it changes after setjmp; an ordinary local could hold a
    // stale value after the jump, and the free below depends on it.
    uint8_t* volatile pixels = nullptr;
    // Armed before the first decompressor call, since any of them may end in leaveJpeg. The zeroed
    // info lets jpeg_destroy_decompress run even if creation itself failed, and free accepts the
    // null pixels of an early error.
    if (setjmp (errors.jump) != 0)
    {
        char message[JMSG_LENGTH_MAX] {};
        // The code is 0 while libjpeg has set no message; the general text is used then.
        if (errors.base.msg_code != 0)
            errors.base.format_message (reinterpret_cast<j_common_ptr> (&info), message);
        why = message[0] != 0 ? "JPEG: " + juce::String (message) : juce::String ("JPEG: the image could not be decoded");
        jpeg_destroy_decompress (&info);
        std::free (pixels);
        return {};
    }
    jpeg_create_decompress (&info);
    // libjpeg reads straight from these bytes, so they must outlive the decompressor.
    jpeg_mem_src (&info, bytes, (unsigned long) size);
    // YCCK is the luma-chroma form of CMYK. libjpeg converts neither to RGB, so both are refused
    // before decompression starts.
    if (jpeg_read_header (&info, TRUE) != JPEG_HEADER_OK || ! sizeAllowed (info.image_width, info.image_height)
        || info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
    {
        why = ! sizeAllowed (info.image_width, info.image_height) ? sizeRefusal (info.image_width, info.image_height)
                                                                   : juce::String ("a CMYK JPEG image");
        jpeg_destroy_decompress (&info);
        return {};
    }
    // Reading the header sets a default output colour space, so this has to follow it and precede
    // the start call. The BGRA output has alpha 255, so fromBgra copies the pixels unchanged.
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress (&info);
    const int width = (int) info.output_width, height = (int) info.output_height;
    const size_t stride = (size_t) width * 4;
    pixels = static_cast<uint8_t*> (std::calloc (stride * (size_t) height, 1));
    // Calling the error exit by hand sends these failures through the same clean-up as libjpeg's
    // own errors.
    if (pixels == nullptr || info.output_components != 4)
        leaveJpeg (reinterpret_cast<j_common_ptr> (&info));
    while (info.output_scanline < info.output_height)
    {
        // jpeg_read_scanlines advances output_scanline, so the row address is worked out anew for
        // each call.
        JSAMPROW row = pixels + (size_t) info.output_scanline * stride;
        jpeg_read_scanlines (&info, &row, 1);
    }
    jpeg_finish_decompress (&info);
    jpeg_destroy_decompress (&info);
    auto image = fromBgra (pixels, width, height);
    std::free (pixels);
    return image;
}
} // namespace

// The environment variable's folder wins if it holds the file; otherwise the factory path is
// returned without checking that it exists. A relative folder counts from the working directory,
// while an absolute one replaces it.
juce::File findArtFile (const juce::String& product, const char* fileName, const char* environmentVariable)
{
    const juce::String overrideFolder = juce::SystemStats::getEnvironmentVariable (environmentVariable, {});
    if (overrideFolder.isNotEmpty())
    {
        const auto candidate = juce::File::getCurrentWorkingDirectory().getChildFile (overrideFolder).getChildFile (fileName);
        if (candidate.existsAsFile())
            return candidate;
    }
    return factoryFolder (product).getChildFile ("Faces").getChildFile (product).getChildFile (fileName);
}

juce::Image decodeArt (const void* data, size_t size, const juce::String& fileName, juce::String* refusal)
{
    juce::String why;
    // The lambda lets each early return set why and still pass through the single place below that
    // hands the reason out.
    const auto image = [&]() -> juce::Image
    {
        const auto* bytes = static_cast<const uint8_t*> (data);
        if (bytes == nullptr || size == 0)
        {
            why = "empty file";
            return {};
        }
        try
        {
            // WebP is recognised by name, PNG and JPEG by content: a PNG named .jpg decodes, but a
            // WebP file without its extension is refused.
            if (fileName.endsWithIgnoreCase (".webp"))
                return decodeWebp (bytes, size, why);

            static const uint8_t pngMagic[] = { 0x89, 'P', 'N', 'G' };
            if (size >= 8 && std::memcmp (bytes, pngMagic, 4) == 0)
                return decodePng (bytes, size, why);
            if (size >= 4 && bytes[0] == 0xff && bytes[1] == 0xd8)
                return decodeJpeg (bytes, size, why);
            // Other formats are refused: JUCE's GIF reader crashes on damaged files.
            why = "not a PNG, JPEG or WebP image";
            return {};
        }
        catch (const std::bad_alloc&)
        {
            why = "not enough memory for the image";
            return {};
        }
    }();
    // A successful decode clears the caller's string, so an old reason does not survive.
    if (refusal != nullptr)
        *refusal = image.isValid() ? juce::String() : why;
    return image;
}

namespace
{
/** Why a read of an art file found nothing to use; empty when it read, or found no file. */
juce::String readRefusal (BoundedFile::Outcome outcome, std::int64_t maxBytes)
{
    // The division drops fractions: a limit of 16777216 bytes reads as 16 MiB.
    return BoundedFile::refusalOf (outcome, "larger than " + juce::String (maxBytes / (1024 * 1024)) + " MiB");
}
} // namespace

juce::Image loadArt (const juce::String& product, const char* fileName)
{
    const auto file = findArtFile (product, fileName, "VESPER_ART_DIR");
    const auto read = BoundedFile::read (file, BoundedFile::artBytes);
    // Begins with the outcome of the read and is overwritten by decodeArt if there are bytes to
    // decode. A missing file leaves it empty, so it is not noted.
    auto why = readRefusal (read.outcome, BoundedFile::artBytes);
    juce::Image image;
    if (read.isRead())
        image = decodeArt (read.bytes.getData(), read.bytes.getSize(), file.getFileName(), &why);
    if (why.isNotEmpty())
        (void) RefusalLog::note (product, file, why);
    return image;
}

juce::String loadArtText (const juce::String& product, const char* fileName)
{
    const auto file = findArtFile (product, fileName, "VESPER_ART_DIR");
    const auto read = BoundedFile::read (file, BoundedFile::textBytes);
    // A file that exists but holds nothing is noted, whereas a missing one stays silent.
    const auto why = read.isRead() && read.bytes.isEmpty() ? juce::String ("empty file") : readRefusal (read.outcome, BoundedFile::textBytes);
    if (why.isNotEmpty())
        (void) RefusalLog::note (product, file, why);
    return BoundedFile::textOf (read);
}

juce::String svgDocumentText (const juce::String& text)
{
    const auto trimmed = text.trimStart();
    // Cuts through the first "?>". If a declaration has no such end, the result is an empty
    // string.
    return trimmed.startsWith ("<?xml") ? trimmed.fromFirstOccurrenceOf ("?>", false, false) : trimmed;
}

juce::String loadArtDrawing (const juce::String& product, const char* fileName)
{
    const auto text = loadArtText (product, fileName);
    const auto svg = svgDocumentText (text);
    // Text that does not open with "<", including the empty text of a failed read, skips the
    // screen, so a failed read is not noted a second time.
    if (svg.trimStart().startsWithChar ('<'))
        if (const auto refusal = SvgScreen::refusal (svg.toRawUTF8(), svg.getNumBytesAsUTF8()); ! refusal.empty())
            (void) RefusalLog::note (product, findArtFile (product, fileName, "VESPER_ART_DIR"),
                                     "a drawing that is not drawn (" + juce::String (refusal.data(), refusal.size()) + ")");
    // The screen's verdict goes to the log alone. The caller gets the text as loaded, with its XML
    // declaration, whether or not it was admitted.
    return text;
}
} // namespace meridian::face
