#pragma once

#include <juce_graphics/juce_graphics.h>

namespace meridian::vesper
{
/** Paints one of the cabinet filter keys: the push key's cap, then the filter's sign in dark
    ink in a square as high as the key, centred at its top, sunk 0.7 while the key is on.
    Index 0 is the high-pass key, 1 the low-pass key. */
class FilterKeyPainter
{
public:
    explicit FilterKeyPainter (int index) : highPass (index == 0) {}

    /** The push button's painter: the key's area, its on state and its glow (0..1). */
    void operator() (juce::Graphics& g, juce::Rectangle<float> area, bool on, float glow) const;

    /** The key as the web face shows it: twice its size, off without glow or on at full glow. */
    juce::Image sprite (juce::Rectangle<float> keyBounds, bool on) const;

    static constexpr juce::uint32 inkColour = 0xff15121cu;
    static constexpr float inkAlpha = 0.9f;
    static constexpr float onDrop = 0.7f;

private:
    bool highPass;
};
} // namespace meridian::vesper
