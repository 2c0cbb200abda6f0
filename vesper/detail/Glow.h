#pragma once

#include <juce_graphics/juce_graphics.h>

namespace meridian::vesper::detail
{
/** A glow of the given radius around a path, with no offset. The clip is first cut to the glow's
    own box: under a scaled context the framework fills the whole clip to draw the blurred mask,
    which on a full 2x repaint costs tens of milliseconds per glow. */
inline void drawGlow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius)
{
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (path.getBounds().getSmallestIntegerContainer().expanded (radius + 2));
    juce::DropShadow (colour, radius, {}).drawForPath (g, path);
}
} // namespace meridian::vesper::detail
