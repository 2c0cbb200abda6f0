#pragma once

#include "face/widgets/KeptShadow.h"

#include <juce_graphics/juce_graphics.h>

namespace meridian::vesper::detail
{
/** A glow of the given radius around a path, with no offset. The clip is first cut to the glow's
    own box: under a scaled context the framework fills the whole clip to draw the blurred mask,
    which on a full 2x repaint costs tens of milliseconds per glow. The lamps over the sky repaint
    with every frame of it: their blurred masks are kept. */
inline void drawGlow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius)
{
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (path.getBounds().getSmallestIntegerContainer().expanded (radius + 2));
    face::KeptShadow::ofThisThread().draw (g, path, colour, radius);
}
} // namespace meridian::vesper::detail
