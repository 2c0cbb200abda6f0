#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace meridian::face
{
/** One line of panel text in the face font (kerning 0.08), ending in an ellipsis when too long. */
void drawFaceText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Colour colour,
                   juce::Justification justification, float heightPx);

/** A centred label in the face font with the given extra kerning, never shortened. */
void drawCentredLabel (juce::Graphics& g, const juce::String& text, juce::Colour colour, juce::Rectangle<float> area,
                       float heightPx, float extraKerning);

/** Values 0..1 (clamped) as a polyline from the left to the right edge, 0 at the bottom;
    fewer than two values draw nothing. */
void plotCurve (juce::Graphics& g, const std::vector<float>& values, juce::Colour colour, juce::Rectangle<float> area);

/** The 48-point knee icon (a straight rise levelling off), mirrored when not rising, in a plot
    0.52 × 0.25 of the area's shorter side, centred. */
void drawKneeCurve (juce::Graphics& g, bool rising, juce::Colour colour, juce::Rectangle<float> area);

/** The knee icon's values. */
std::vector<float> kneeCurveValues (bool rising);

/** Width and height of the glyph bounding box of one line of text in a font. */
juce::Rectangle<float> textBounds (const juce::Font& font, const juce::String& text);
} // namespace meridian::face
