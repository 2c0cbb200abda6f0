#pragma once

#include <juce_graphics/juce_graphics.h>

namespace meridian::face
{
/** One line in the current colour with an extra gap of spacing × font height between glyphs,
    placed by the horizontal flags as a whole (gaps included); never clipped. */
void drawSpacedText (juce::Graphics& g, const juce::String& text, const juce::Font& font, int justificationFlags,
                     juce::Rectangle<float> area, float spacing);

/** One line centred in the area; above zero thickness it is stroked that many pixels thicker
    and glyphs past the area's width are dropped. */
void drawThickText (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                    juce::Rectangle<float> area, float thicknessPx);
} // namespace meridian::face
