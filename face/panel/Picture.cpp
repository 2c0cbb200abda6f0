/*
 * Keeps a rendered copy of the picture and redraws it only when the scale or key no longer fits.
 * paint checks the cache, rebuilds it if needed, blits it and then lets paintOver draw live
 * content on top.
 */
#include "face/panel/Picture.h"

namespace meridian::face
{
void Picture::rebuildCache (float scale, int key)
{
    cacheScale = scale;
    cachedKey = key;
    // At scale 2 this is 3344 × 1882 pixels. The software type keeps them in memory, where the
    // blit's build reads them.
    cache = juce::Image (juce::Image::ARGB, juce::roundToInt ((float) designWidth * scale),
                         juce::roundToInt ((float) designHeight * scale), true, juce::SoftwareImageType());
    juce::Graphics g (cache);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    drawingCache = true;
    paintPicture (g);
    drawingCache = false;
    paintPictureExtras (g);
    blit.build (cache);
}

void Picture::dropCache()
{
    // The invalid image makes the next paint rebuild, whatever the scale and key.
    cache = {};
    repaint();
}

void Picture::paint (juce::Graphics& g)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int key = cacheKey();
    if (! cache.isValid() || std::abs (scale - cacheScale) > 0.001f || key != cachedKey)
        rebuildCache (scale, key);

    // The cache fills (0, 0, 1672, 941) at its own scale: device pixels, copied unscaled.
    blit.draw (g, cacheScale);
    paintOver (g);
}
} // namespace meridian::face
