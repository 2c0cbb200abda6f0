/*
 * Turns mouse input and outside state changes into spring targets and callbacks, then lets a 60 Hz
 * timer carry the drawing there. The mouse handlers and setLit() change lit and pressed, set
 * targets and start the timer; timerCallback() steps both springs and asks for a repaint; paint()
 * reads their values. A click takes effect on release, and needs a press that mouseDown()
 * accepted.
 */
#include "face/widgets/PushButton.h"

#include "face/widgets/RoundButtonLook.h"

namespace meridian::face
{
PushButton::PushButton (const juce::String& buttonName) : name (buttonName)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void PushButton::setRestTargets()
{
    pressSpring.target = lit ? litPress : 0.0f;
    glowSpring.target = lit ? 1.0f : 0.0f;
}

bool PushButton::hovered() const
{
    return isHovered ? isHovered() : isMouseOver();
}

void PushButton::reportHover()
{
    if (onHover && hovered())
        onHover (true);
}

void PushButton::setLit (bool shouldBeLit)
{
    if (shouldBeLit == lit)
        return;
    lit = shouldBeLit;
    setRestTargets();
    // setRestTargets() has just put the cap at its rest depth; a button still held must stay fully
    // down until mouseUp().
    if (pressed)
        pressSpring.target = 1.0f;
    startTimerHz (60);
    reportHover();
}

void PushButton::mouseEnter (const juce::MouseEvent&)
{
    repaint();
    if (onHover)
        onHover (true);
}

void PushButton::mouseExit (const juce::MouseEvent&)
{
    repaint();
    if (onHover)
        onHover (false);
}

void PushButton::mouseDown (const juce::MouseEvent& event)
{
    if (! isEnabled())
        return;
    // Returning before pressed is set makes the matching mouseUp() do nothing, so a popup click
    // neither toggles nor calls onClick.
    if (onPopup && event.mods.isPopupMenu())
    {
        onPopup();
        return;
    }
    pressed = true;
    pressSpring.target = 1.0f;
    glowSpring.target = lit ? 1.0f : 0.0f;
    startTimerHz (60);
}

void PushButton::mouseUp (const juce::MouseEvent& event)
{
    if (! pressed)
        return;
    pressed = false;
    if (getLocalBounds().contains (event.getPosition()))
    {
        if (toggles)
        {
            lit = ! lit;
            setRestTargets();
            startTimerHz (60);
            if (onToggle)
                onToggle (lit);
            reportHover();
        }
        else if (onClick)
        {
            onClick();
        }
    }
    // Also reached on a release outside, where the cap must come back from 1.0 to 0.45 if lit, or
    // to 0 if not.
    setRestTargets();
    startTimerHz (60);
}

void PushButton::enablementChanged()
{
    setMouseCursor (isEnabled() ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    reportHover();
    repaint();
}

void PushButton::timerCallback()
{
    // Both springs step before the test: with step() inside the && the glow would stand still
    // while the cap moves.
    const bool pressMoves = pressSpring.step();
    const bool glowMoves = glowSpring.step();
    if (! pressMoves && ! glowMoves)
        stopTimer();
    repaint();
}

void PushButton::paint (juce::Graphics& g)
{
    const bool disabled = ! isEnabled();
    const auto area = getLocalBounds().toFloat();
    const auto drawn = [&] (juce::Graphics& to)
    {
        if (disabled)
            to.beginTransparencyLayer (0.3f);
        if (painter)
            painter (to, area, pressed || lit, juce::jlimit (0.0f, 1.0f, glow()));
        else
            drawRoundButton (to, area, juce::jlimit (0.0f, 1.2f, press()), juce::jlimit (0.0f, 1.0f, glow()));
        if (disabled)
            to.endTransparencyLayer();
    };
    // The round button is the springs' alone, so it is kept; a painter of the owner's draws afresh.
    if (painter)
        drawn (g);
    else
        look.paint (g, area, { press(), glow(), disabled ? 1.0f : 0.0f }, drawn);
}
} // namespace meridian::face
