/*
 * Sizes, places and draws a one-line tag. say measures the text and sets the bounds, and paint
 * recovers the tag's shape from those bounds, so the margins in the two must agree.
 */
#include "face/panel/NameTag.h"

#include "face/text/FaceText.h"
#include "face/text/FaceTypeface.h"
#include "resources/Palette.h"

namespace meridian::face
{
void NameTag::say (const juce::String& newText, juce::Point<float> anchor)
{
    text = newText;
    setVisible (text.isNotEmpty());
    if (text.isEmpty())
        return;

    juce::GlyphArrangement glyphs;
    // Measured with the same height, kerning and upper-casing that paint uses; a difference would
    // make the text miss its tag.
    glyphs.addLineOfText (faceFont (fontHeight).withExtraKerningFactor (kerning), text.toUpperCase(), 0.0f, 0.0f);
    const float width = glyphs.getBoundingBox (0, -1, true).getWidth() + 30.0f;
    // Leaves 2 units round the tag for its outline. Text 70 wide at anchor (200, 50) gives a 100
    // wide tag and bounds of (148, 32, 104, 36).
    auto bounds = juce::Rectangle<float> (anchor.x - width / 2.0f - 2.0f, anchor.y - 18.0f, width + 4.0f, 36.0f)
                      .getSmallestIntegerContainer();
    if (auto* parent = getParentComponent())
        bounds = bounds.constrainedWithin (parent->getLocalBounds());
    setBounds (bounds);
    // New text can give the same bounds, in which case setBounds alone would not redraw.
    repaint();
}

void NameTag::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    const auto r = juce::Rectangle<float> (area.getX() + 2.0f, area.getY() + 2.0f, std::max (0.0f, area.getWidth() - 4.0f),
                                           std::max (0.0f, area.getHeight() - 4.0f));
    g.setColour (juce::Colour (0xe8050509u));
    g.fillRoundedRectangle (r, 6.0f);
    g.setColour (violet.withAlpha (0.7f));
    g.drawRoundedRectangle (r, 6.0f, 1.2f);
    drawCentredLabel (g, text.toUpperCase(), ink, r, fontHeight, kerning);
}
} // namespace meridian::face
