#pragma once

#include <juce_graphics/juce_graphics.h>

namespace meridian::face
{
/** The round lit push-button look, designed on a 40-unit square centred in area: press is the cap's
    depth (0 up, 1 pressed, clamped to 0..1.2), light the violet glow (clamped to 0..1). */
void drawRoundButton (juce::Graphics& g, juce::Rectangle<float> area, float press, float light);

/** The same look stretched into a pill for areas wider than tall; drawRoundButton for the rest.
    The round look is rendered once into a small square image (at least 8 pixels) and cut in three. */
void drawRoundButtonWide (juce::Graphics& g, juce::Rectangle<float> area, float press, float light);
} // namespace meridian::face
