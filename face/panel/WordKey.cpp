/*
 * Draws a one-word key and turns a mouse release into onClick. Painting reads lit, flashText, the
 * enabled state and the hover afresh, so the methods here that change one of them also ask for a
 * repaint; code that writes lit or word directly has to call repaint() itself. flash() and
 * endFlash() share the one timer.
 */
#include "face/panel/WordKey.h"

#include "face/text/FaceText.h"
#include "resources/Palette.h"

namespace meridian::face::panel
{
WordKey::WordKey (const juce::String& caption) : word (caption)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void WordKey::flash (const juce::String& text, int durationMs)
{
    flashText = text;
    // A second flash during the first replaces its text and starts the time over.
    startTimer (durationMs);
    repaint();
}

void WordKey::endFlash()
{
    // A JUCE timer repeats until stopped, so one flash has to end it here.
    stopTimer();
    flashText.clear();
    repaint();
}

void WordKey::mouseUp (const juce::MouseEvent& event)
{
    // A press dragged off the key and released outside does nothing.
    if (isEnabled() && getLocalBounds().contains (event.getPosition()) && onClick)
        onClick();
}

void WordKey::enablementChanged()
{
    setMouseCursor (isEnabled() ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

bool WordKey::hovered() const
{
    return isEnabled() && (isHovered ? isHovered() : isMouseOver (false));
}

void WordKey::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    // Inset by half the 1.2 stroke, so the outline stays inside the bounds.
    const auto r = juce::Rectangle<float> (area.getX() + 0.6f, area.getY() + 0.6f, std::max (0.0f, area.getWidth() - 1.2f),
                                           std::max (0.0f, area.getHeight() - 1.2f));
    const bool hover = hovered();
    if (hover)
    {
        g.setColour (violet.withAlpha (0.18f));
        g.fillRoundedRectangle (r, 5.0f);
    }
    juce::Colour frame;
    if (lit)
        frame = orange.withAlpha (hover ? 1.0f : 0.85f);
    else
        frame = violet.withAlpha (hover ? 0.9f : (isEnabled() ? 0.55f : 0.22f));
    g.setColour (frame);
    g.drawRoundedRectangle (r, 5.0f, 1.2f);

    juce::Colour text;
    if (flashText.isNotEmpty() || lit)
        text = orange;
    else if (hover)
        text = ink;
    else if (! isEnabled())
        text = keyLilacDim.withMultipliedAlpha (0.7f);
    else
        text = keyLilac;
    drawFaceText (g, flashText.isNotEmpty() ? flashText : word, getLocalBounds(), text, juce::Justification::centred,
                  13.0f);
}
} // namespace meridian::face::panel
