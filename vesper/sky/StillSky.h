#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace meridian::vesper
{
/** The still sky of the current channel ("sky-clean.jpg" … "sky-hi-gain.jpg" of the cockpit's
    art), loaded when first painted, resampled once per size and blitted pixel for pixel.
    A missing or damaged picture leaves the dark fill. Hidden, it holds no images. */
class StillSky : public juce::Component
{
public:
    StillSky();

    void paint (juce::Graphics& g) override;
    void visibilityChanged() override;

    /** Written by the editor, then repainted; clamped to 0..3 when the picture is chosen. */
    int channel = 0;

    static constexpr std::array<const char*, 4> stillNames { "sky-clean.jpg", "sky-edge.jpg", "sky-crunch.jpg", "sky-hi-gain.jpg" };
    /** The channel's picture (channel clamped to 0..3), loaded afresh; invalid when missing. */
    static juce::Image stillFor (int channel);

private:
    int shownChannel = -1;
    juce::Image still, scaled;
};
} // namespace meridian::vesper
