// Arbitrary bytes as an art file: the first byte picks the name (WebP, PNG or JPEG path),
// the rest is the file. Every result is a null image or a valid ARGB image within the art caps.
#include "face/art/ArtFiles.h"
#include "face/art/OpaqueBounds.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const char* const names[] = { "art.webp", "art.WEBP", "art.png", "art.jpg" };
    const auto image = meridian::face::decodeArt (data + 1, size - 1, names[data[0] % 4]);
    if (image.isValid())
    {
        if (image.getFormat() != juce::Image::ARGB || image.getWidth() > meridian::face::maxArtSide
            || image.getHeight() > meridian::face::maxArtSide)
            std::abort();
        (void) meridian::face::opaqueBounds (image);
    }
    return 0;
}
