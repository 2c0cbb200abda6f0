/*
 * Finds the smallest box around an image's pixels with alpha above 128 and remembers it per pixel
 * buffer. A cached lookup that misses first clears out entries nobody else uses, then measures and
 * stores, so later changes to the same pixels do not update a stored box.
 */
#include "face/art/OpaqueBounds.h"

#include <map>

namespace meridian::face
{
namespace
{
struct CachedBounds
{
    juce::ImagePixelData::Ptr pixels;
    juce::Rectangle<float> bounds;
};

std::map<const juce::ImagePixelData*, CachedBounds>& boundsCache()
{
    static std::map<const juce::ImagePixelData*, CachedBounds> cache;
    return cache;
}

void dropUnheldEntries (std::map<const juce::ImagePixelData*, CachedBounds>& cache)
{
    // A count of 1 means the cache's own `pixels` is the last reference to the buffer.
    for (auto it = cache.begin(); it != cache.end();)
        it = it->second.pixels->getReferenceCount() == 1 ? cache.erase (it) : std::next (it);
}
} // namespace

juce::Rectangle<float> opaqueBounds (const juce::Image& image)
{
    if (! image.isValid())
        return {};
    const int width = image.getWidth(), height = image.getHeight();
    // Starts inside out, so the first hit sets all four edges and `maxX` stays -1 when there is
    // none.
    int minX = width, minY = height, maxX = -1, maxY = -1;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pixels.getPixelColour (x, y).getAlpha() > 128)
            {
                minX = std::min (minX, x);
                maxX = std::max (maxX, x);
                minY = std::min (minY, y);
                maxY = std::max (maxY, y);
            }
    if (maxX < 0)
        return {};
    // Both edges lie inside the box: columns 3 to 7 give a width of 5.
    return { (float) minX, (float) minY, (float) (maxX - minX + 1), (float) (maxY - minY + 1) };
}

juce::Rectangle<float> cachedOpaqueBounds (const juce::Image& image)
{
    const auto* key = image.getPixelData();
    if (key == nullptr)
        return {};
    auto& cache = boundsCache();
    if (const auto found = cache.find (key); found != cache.end())
        return found->second.bounds;
    dropUnheldEntries (cache);
    const auto bounds = opaqueBounds (image);
    cache.emplace (key, CachedBounds { image.getPixelData(), bounds });
    return bounds;
}

size_t opaqueBoundsCacheSize()
{
    return boundsCache().size();
}
} // namespace meridian::face
