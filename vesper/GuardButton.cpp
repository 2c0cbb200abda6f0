/*
 * Runs a switch under a hinged cover, drawn by blending three pictures. Presses and parameter
 * changes set the two states, guardOpen and switchedOn, and give each one's spring a new target; a
 * 60 Hz timer then moves the springs and repaints until both rest. A press reports through
 * onToggle, while a parameter change does not, so a value coming in is not sent back out.
 */
#include "vesper/GuardButton.h"

#include "face/art/OpaqueBounds.h"

#include <array>

namespace meridian::vesper
{
namespace
{
constexpr int closedSlot = 5; // "guard-closed.webp"
constexpr int openSlot = 6;   // "guard-open.webp"
constexpr int onSlot = 7;     // "guard-on.webp"
} // namespace

GuardButton::GuardButton (const face::CockpitArt& artToUse) : art (artToUse)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

GuardButton::~GuardButton() { stopTimer(); }

void GuardButton::animate() { startTimerHz (60); }

void GuardButton::showParameter (float normalisedValue)
{
    const bool on = normalisedValue > 0.5f;
    // A repeated value changes nothing, so a cover the user has opened over a switch that is off
    // stays open.
    if (on == switchedOn)
        return;
    switchedOn = on;
    switchSpring.target = on ? 1.0f : 0.0f;
    guardOpen = on;
    coverSpring.target = on ? 1.0f : 0.0f;
    animate();
}

// The height that divides the cover above from the switch below: 36% down the drawn area. A button
// 112 high gives 6 + 36 = 42.
float GuardButton::coverLine() const { return 6.0f + 0.36f * (float) std::max (getHeight() - 12, 0); }

void GuardButton::mouseDown (const juce::MouseEvent& event)
{
    // Comes before the enabled test, so the menu opens on a disabled button as well.
    if ((event.mods.isRightButtonDown() || event.mods.isCtrlDown()) && onMenu)
    {
        onMenu();
        return;
    }
    if (! isEnabled())
        return;
    // The first press just lifts the cover; throwing the switch takes a second one.
    if (! guardOpen)
    {
        guardOpen = true;
        coverSpring.target = 1.0f;
        animate();
        return;
    }
    // Closing the cover also turns the switch off, so it is never left on under a closed guard.
    // The change is reported just when it was on.
    if (event.position.y < coverLine())
    {
        guardOpen = false;
        coverSpring.target = 0.0f;
        const bool wasOn = switchedOn;
        switchedOn = false;
        switchSpring.target = 0.0f;
        animate();
        if (wasOn && onToggle)
            onToggle (false);
        return;
    }
    switchedOn = ! switchedOn;
    switchSpring.target = switchedOn ? 1.0f : 0.0f;
    animate();
    if (onToggle)
        onToggle (switchedOn);
}

void GuardButton::timerCallback()
{
    // Both springs step before the test; joining the calls with || would skip the second while the
    // first still moves.
    const bool coverMoves = coverSpring.step();
    const bool switchMoves = switchSpring.step();
    if (! coverMoves && ! switchMoves)
        stopTimer();
    // Repaints on the last tick too, so the resting position gets drawn.
    repaint();
}

void GuardButton::enablementChanged()
{
    setMouseCursor (isEnabled() ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void GuardButton::paint (juce::Graphics& g)
{
    // The opaque box of the open picture places all three layers, which keeps them lined up. If it
    // is empty, nothing is drawn.
    const auto box = face::cachedOpaqueBounds (art.images[(size_t) openSlot]);
    if (box.getWidth() <= 0.0f || box.getHeight() <= 0.0f)
        return;
    const juce::Rectangle<float> area { 10.0f, 6.0f, (float) std::max (getWidth() - 20, 0),
                                        (float) std::max (getHeight() - 12, 0) };
    // Clamped because these values become opacities, which must stay within 0 to 1.
    const float cover = juce::jlimit (0.0f, 1.0f, coverSpring.value);
    const float thrown = juce::jlimit (0.0f, 1.0f, switchSpring.value);
    const float scale = std::min (area.getWidth() / box.getWidth(), area.getHeight() / box.getHeight());
    // Moves the box's corner to the origin, scales it, then centres it in the area.
    const auto transform = juce::AffineTransform::translation (-box.getX(), -box.getY())
                               .scaled (scale)
                               .translated (area.getCentreX() - box.getWidth() * scale / 2.0f,
                                            area.getCentreY() - box.getHeight() * scale / 2.0f);
    // The three weights add up to 1: with the cover and the switch both halfway they are 0.5, 0.25
    // and 0.25.
    const std::array<std::pair<int, float>, 3> layers { std::pair { closedSlot, 1.0f - cover },
                                                         std::pair { openSlot, (1.0f - thrown) * cover },
                                                         std::pair { onSlot, cover * thrown } };
    for (const auto& [slot, opacity] : layers)
    {
        const auto& image = art.images[(size_t) slot];
        if (! image.isValid() || opacity <= 0.001f)
            continue;
        g.setOpacity (opacity);
        g.drawImageTransformed (image, transform, false);
        g.setOpacity (1.0f);
    }
}
} // namespace meridian::vesper
