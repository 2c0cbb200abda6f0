#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace meridian::face
{
/** Drop shadows whose blurred masks are kept: the same pixels as juce::DropShadow::drawForPath,
    without blurring again while the same path and radius come back. Keeps the last few. */
class KeptShadow
{
public:
    /** The masks this thread's painting keeps (painting threads share none). */
    static KeptShadow& ofThisThread();

    void draw (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius);

private:
    struct Mask
    {
        juce::Path path;
        int radius = 0;
        juce::Rectangle<int> area;
        juce::Image alpha;
    };
    std::array<Mask, 8> masks;
    size_t next = 0;
};
} // namespace meridian::face
