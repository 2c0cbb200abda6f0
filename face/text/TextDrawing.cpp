/*
 * Lays a line out as glyphs and positions them itself, which makes room for extra gaps or a
 * stroked outline that drawText does not offer. Both functions draw in the colour already set on
 * the graphics context, so callers set it first.
 */
#include "face/text/TextDrawing.h"

namespace meridian::face
{
void drawSpacedText (juce::Graphics& g, const juce::String& text, const juce::Font& font, int justificationFlags,
                     juce::Rectangle<float> area, float spacing)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    const int count = glyphs.getNumGlyphs();
    if (count == 0)
        return;

    const auto& last = glyphs.getGlyph (count - 1);
    const float firstX = glyphs.getGlyph (0).getLeft();
    const float naturalWidth = last.getLeft() + last.getBounds().getWidth() - firstX;
    const float gap = font.getHeight() * spacing;
    // There is one gap fewer than there are glyphs: at font height 20 and spacing 0.1, five glyphs
    // grow by 4 × 2 = 8 pixels.
    const float totalWidth = naturalWidth + (float) (count - 1) * gap;

    float startX = area.getX();
    if ((justificationFlags & juce::Justification::horizontallyCentred) != 0)
        startX = area.getX() + (area.getWidth() - totalWidth) / 2.0f;
    else if ((justificationFlags & juce::Justification::right) != 0)
        startX = area.getRight() - totalWidth;

    // Centres the span from ascent to descent: area top 0, height 40, ascent 15 and descent 5 put
    // the baseline at 20 + 5 = 25.
    const float baseline = area.getY() + area.getHeight() / 2.0f + (font.getAscent() - font.getDescent()) / 2.0f;
    g.setFont (font);
    for (int i = 0; i < count; ++i)
    {
        const auto& glyph = glyphs.getGlyph (i);
        // A space draws nothing, but its index still counts, so the gaps on both sides of it
        // remain.
        if (glyph.isWhitespace())
            continue;
        glyph.draw (g, juce::AffineTransform::translation (startX - firstX + (float) i * gap, baseline));
    }
}

void drawThickText (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                    juce::Rectangle<float> area, float thicknessPx)
{
    if (thicknessPx <= 0.0f)
    {
        g.setFont (font);
        g.drawText (text, area, juce::Justification::centred, false);
        return;
    }
    juce::GlyphArrangement glyphs;
    glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, area.getWidth(), false);
    // Justifying must come before createPath, which takes the outlines at the glyphs' current
    // positions.
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          juce::Justification::centred);
    juce::Path outline;
    glyphs.createPath (outline);
    g.fillPath (outline);
    g.strokePath (outline, juce::PathStrokeType (thicknessPx, juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));
}
} // namespace meridian::face
