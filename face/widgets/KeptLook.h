#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>

namespace meridian::face
{
/** What a paint draws in an area, kept as an image at device pixels and blended
    again at a whole device pixel while the drawing's key, the area's size, the scale and its
    place within a device pixel hold: for drawings over the moving sky, which repaint with each
    of its frames. The drawing must stay inside the area. The image holds no clip: the one it is
    drawn through cuts it once. Drawn afresh through any renderer but the software one, or a
    transform that is more than a scale and a shift. */
class KeptLook
{
public:
    using Key = std::array<float, 3>;

    /** `area` in the units the context draws in, and `draw` draws in them too. */
    void paint (juce::Graphics& g, juce::Rectangle<float> area, const Key& key,
                const std::function<void (juce::Graphics&)>& draw);

    /** Drawings made so far (the kept image made again). */
    int drawings() const noexcept { return made; }

private:
    juce::Image image;
    std::array<float, 8> madeFor {};
    int made = 0;
};
} // namespace meridian::face
