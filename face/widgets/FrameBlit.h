#pragma once

#include <juce_graphics/juce_graphics.h>

namespace meridian::face
{
/** Draws `image` through `placement` as `g.drawImageTransformed` does, writing the same bytes.
    Where the software renderer would copy it unscaled (the whole transform a shift within its
    tolerance, on whole pixels) at full opacity into an ARGB frame clipped to rectangles, the rows
    go straight into the frame: an RGB image copied, an ARGB one (premultiplied) blended over,
    eight pixels a pass on a core with AVX2. Returns true for that route, false where the
    framework drew it. */
bool blitImage (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& placement);

namespace detail
{
/** A row of each kind the blit writes; `wide` (eight pixels a pass) only on a core with AVX2. */
void copyRgbRow (juce::PixelARGB* dest, const juce::PixelRGB* src, int width, bool wide) noexcept;
void blendArgbRow (juce::PixelARGB* dest, const juce::PixelARGB* src, int width, bool wide) noexcept;
} // namespace detail
} // namespace meridian::face
