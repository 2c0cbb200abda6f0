#include "face/widgets/KeptShadow.h"

#include <algorithm>

namespace meridian::face
{
KeptShadow& KeptShadow::ofThisThread()
{
    thread_local KeptShadow kept;
    return kept;
}

void KeptShadow::draw (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius)
{
    // The framework's shadow covers the path's box grown by the radius and a pixel, cut to the
    // clip grown by as much; the blur reaches the radius, so inside the clip the whole mask draws
    // the same.
    const auto area = path.getBounds().getSmallestIntegerContainer().expanded (radius + 1);
    if (radius < 1 || area.getWidth() <= 2 || area.getHeight() <= 2)
    {
        juce::DropShadow (colour, radius, {}).drawForPath (g, path);
        return;
    }
    auto kept = std::find_if (masks.begin(), masks.end(), [&] (const Mask& m) { return m.radius == radius && m.path == path; });
    if (kept == masks.end())
    {
        kept = masks.begin() + (std::ptrdiff_t) next;
        next = (next + 1) % masks.size();
        kept->path = path;
        kept->radius = radius;
        kept->area = area;
        // A white shadow drawn on clear alpha is its mask.
        kept->alpha = juce::Image (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true);
        juce::Graphics mask (kept->alpha);
        mask.setOrigin (-area.getPosition());
        juce::DropShadow (juce::Colours::white, radius, {}).drawForPath (mask, path);
    }
    g.setColour (colour);
    g.drawImageAt (kept->alpha, kept->area.getX(), kept->area.getY(), true);
}
} // namespace meridian::face
