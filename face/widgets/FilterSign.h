#pragma once

#include <juce_graphics/juce_graphics.h>

namespace meridian::face
{
/** A push key's cap as the push buttons draw it: on pressed in, glow the violet light (0..1). */
void drawPushKey (juce::Graphics& g, juce::Rectangle<float> area, bool on, float glow);

/** The filter sign: a 48-point high-pass response curve, mirrored for a low-pass, stroked in
    colour within the middle of the square at topLeft with side size (where a key's cap is). */
void drawFilterSign (juce::Graphics& g, bool highPass, juce::Colour colour, juce::Point<float> topLeft, float size);
} // namespace meridian::face
