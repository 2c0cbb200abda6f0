/*
 * Draws text and small curves on a juce::Graphics and measures text, keeping no state between
 * calls. Panel text takes its font from faceFont. The knee icon goes from kneeCurveValues through
 * drawKneeCurve, which sizes the plot, to plotCurve, which scales the values and strokes them.
 */
#include "face/text/FaceText.h"

#include "face/text/FaceTypeface.h"

namespace meridian::face
{
void drawFaceText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Colour colour,
                   juce::Justification justification, float heightPx)
{
    g.setColour (colour);
    g.setFont (faceFont (heightPx).withExtraKerningFactor (0.08f));
    g.drawText (text, area, justification, true);
}

void drawCentredLabel (juce::Graphics& g, const juce::String& text, juce::Colour colour, juce::Rectangle<float> area,
                       float heightPx, float extraKerning)
{
    g.setColour (colour);
    g.setFont (faceFont (heightPx).withExtraKerningFactor (extraKerning));
    g.drawText (text, area, juce::Justification::centred, false);
}

void plotCurve (juce::Graphics& g, const std::vector<float>& values, juce::Colour colour, juce::Rectangle<float> area)
{
    const size_t n = values.size();
    if (n < 2)
        return;
    juce::Path path;
    for (size_t k = 0; k < n; ++k)
    {
        // Dividing by n - 1 puts the last value on the right edge, and the early return above
        // keeps that divisor above zero.
        const float x = area.getX() + (float) k * area.getWidth() / (float) (n - 1);
        const float y = area.getBottom() - juce::jlimit (0.0f, 1.0f, values[k]) * area.getHeight();
        if (k == 0)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    }
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (1.8042579f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

std::vector<float> kneeCurveValues (bool rising)
{
    std::vector<float> values (48);
    const float knee = 0.48f - 0.12f;
    for (int i = 0; i < 48; ++i)
    {
        // The falling icon reads the same shape backwards: i = 0 gives d = 1 and i = 47 gives d =
        // 0.
        const float d = rising ? (float) i / 47.0f : 1.0f - (float) i / 47.0f;
        if (d <= knee)
            values[(size_t) i] = d / 0.42f;
        else if (d >= 0.48f)
            values[(size_t) i] = 1.0f;
        else
        {
            const float t = (d - knee) / 0.12f;
            // Quadratic curve from the end of the ramp (0.36 / 0.42 = 0.857) to 1, with its
            // control point at 1. It meets the ramp in height and slope and joins the flat part
            // level; t = 0.5 gives 0.214 + 0.5 + 0.25 = 0.964.
            values[(size_t) i] = (1.0f - t) * (1.0f - t) * 0.85714287f + 2.0f * t * (1.0f - t) + t * t;
        }
    }
    return values;
}

void drawKneeCurve (juce::Graphics& g, bool rising, juce::Colour colour, juce::Rectangle<float> area)
{
    const float side = std::min (area.getWidth(), area.getHeight());
    const auto plot = juce::Rectangle<float> (0.52f * side, 0.25f * side).withCentre (area.getCentre());
    plotCurve (g, kneeCurveValues (rising), colour, plot);
}

juce::Rectangle<float> textBounds (const juce::Font& font, const juce::String& text)
{
    if (text.isEmpty())
        return {};
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    const auto box = glyphs.getBoundingBox (0, -1, true);
    return { box.getWidth(), box.getHeight() };
}
} // namespace meridian::face
