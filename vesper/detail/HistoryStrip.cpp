/*
 * Paints the strip from its public fields, keeping nothing between calls, so a change of state
 * shows at the next repaint. Each history lamp's housing goes down before its pill, so a lit pill
 * lies on top. Register lamps get no housing here and appear only when lit.
 */
#include "vesper/detail/HistoryStrip.h"

#include "face/text/FaceText.h"
#include "resources/Palette.h"
#include "vesper/detail/Glow.h"

namespace meridian::vesper::detail
{
namespace
{
const juce::Colour housingFill { 0xff3a3843u };
const juce::Colour housingRim { 0xff6b6878u };
constexpr float letterHeight = 21.2265625f;

void drawLampHousing (juce::Graphics& g, float centreX)
{
    // The 19 by 4 pill of drawLampPill sits centred in this box, with 2 units free at each side
    // and 1.5 above and below, so the two must move together.
    const juce::Rectangle<float> housing { centreX - 11.5f, 25.7f, 23.0f, 7.0f };
    g.setColour (housingFill);
    g.fillRoundedRectangle (housing, 2.5f);
    g.setColour (housingRim);
    g.drawRoundedRectangle (housing, 2.5f, 0.9f);
}
} // namespace

void drawHistoryArrow (juce::Graphics& g, juce::Point<float> centre, bool mirrored, juce::Colour colour)
{
    juce::Path arc;
    // Angles run clockwise from twelve o'clock: the arc goes from -140 to 70 degrees and ends near
    // (7.52, -2.74), the midpoint of the head's back edge.
    arc.addCentredArc (0.0f, 0.0f, 8.0f, 8.0f, 0.0f, -2.443461f, 1.22173f, true);
    juce::Path head;
    head.addTriangle (9.843278f, 3.653749f, 11.47929f, -4.178118f, 3.555797f, -1.294204f);
    // The flip comes before the move, so it mirrors the arrow about its own centre.
    const auto place = juce::AffineTransform::scale (mirrored ? -1.0f : 1.0f, 1.0f).translated (centre);
    arc.applyTransform (place);
    head.applyTransform (place);
    g.setColour (colour);
    g.strokePath (arc, juce::PathStrokeType (2.08f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.fillPath (head);
}

void drawLampPill (juce::Graphics& g, float x)
{
    juce::Path pill;
    pill.addRoundedRectangle (x - 9.5f, 27.2f, 19.0f, 4.0f, 2.0f);
    // The glow goes first so that the solid pill covers its middle.
    drawGlow (g, pill, orange, 6);
    g.setColour (orange);
    g.fillPath (pill);
}

void HistoryStrip::paint (juce::Graphics& g) const
{
    drawHistoryArrow (g, { 597.0f, 60.0f }, true, lilac.withAlpha (canUndo ? 1.0f : 0.35f));
    drawLampHousing (g, undoLampX);
    if (canUndo)
        drawLampPill (g, undoLampX);

    drawHistoryArrow (g, { 697.0f, 60.0f }, false, lilac.withAlpha (canRedo ? 1.0f : 0.35f));
    drawLampHousing (g, redoLampX);
    if (canRedo)
        drawLampPill (g, redoLampX);

    static constexpr const char* letters[4] { "A", "B", "C", "D" };
    for (int i = 0; i < 4; ++i)
    {
        const bool active = activeRegister == i;
        face::drawCentredLabel (g, letters[i], active ? orange : lilac.withAlpha (0.8f),
                                { registerLetterX[i], 47.0f, 24.0f, 26.0f }, letterHeight, 0.0f);
        if (active)
            drawLampPill (g, registerLampX[i]);
    }
}
} // namespace meridian::vesper::detail
