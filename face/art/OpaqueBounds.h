#pragma once

#include <juce_graphics/juce_graphics.h>

namespace meridian::face
{
/** The box of pixels with alpha above 128, measured on every call; empty for none or a null image. */
juce::Rectangle<float> opaqueBounds (const juce::Image& image);

/** opaqueBounds memoised per pixel buffer. The cache holds a reference to each buffer it measured,
    so an address is never shared by two images; entries whose image nobody else holds are dropped. */
juce::Rectangle<float> cachedOpaqueBounds (const juce::Image& image);

/** Images measured and still cached (for tests and the bench). */
size_t opaqueBoundsCacheSize();
} // namespace meridian::face
