#pragma once

#include <juce_graphics/juce_graphics.h>

namespace meridian::artgen
{
/** Draws the cockpit's sprites on clear ground, each at twice its place's size. */
class SpriteArtist
{
public:
    enum class GuardState { closed, open, on };

    /** A knurled skirt under a brushed metal cap; tint colours the skirt. */
    juce::Image knob (int size, juce::Colour tint) const;
    /** The ring a knob sits in: a bevelled collar with scale dots. */
    juce::Image socket (int size) const;
    juce::Image throttleGrip (int width, int height) const;
    /** The turbo switch under its flip guard. */
    juce::Image guard (int width, int height, GuardState state) const;
    juce::Image faderCap (int width, int height) const;
    /** A domed jewel lamp in a bezel: lit, a glowing lens; unlit, the same lens dark and smoky. */
    juce::Image lamp (int width, int height, juce::Colour colour, bool lit) const;
    /** The colour of lamp 0 … 3: input clip, output clip, gate, limiter. */
    static juce::Colour lampColour (int index);
};
} // namespace meridian::artgen
