/*
 * A horizontal slider that keeps one proportion and derives the cap, the fill and the selected
 * tick from it. Mouse presses and drags go through setProportion, which snaps to detents and
 * reports changes, while setValue lets the owner follow an outside value without an echo. A press
 * opens a gesture before any change is reported, and the release closes it.
 */
#include "face/widgets/PlateSlider.h"

#include "face/art/ArtDrawing.h"
#include "resources/Palette.h"

#include <cmath>

namespace meridian::face
{
namespace
{
constexpr float smallestChange = 0.000001f;
}

PlateSlider::PlateSlider (const juce::Image& artImage, juce::Colour fillFromColour, juce::Colour accentColour, int stepCount)
    : art (artImage), fillFrom (fillFromColour), accent (accentColour), steps (stepCount)
{
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
}

float PlateSlider::trackLength() const noexcept
{
    // The inner maximum keeps the result from going negative: a width of 200 gives 148, a width of
    // 40 gives 0.
    return std::max ((float) getWidth() - 26.0f, 26.0f) - 26.0f;
}

void PlateSlider::setValue (float proportion)
{
    if (! std::isfinite (proportion))
        return;
    proportion = juce::jlimit (0.0f, 1.0f, proportion);
    if (std::abs (proportion - value) < smallestChange)
        return;
    value = proportion;
    repaint();
}

void PlateSlider::setProportion (float proportion)
{
    if (! std::isfinite (proportion))
        return;
    const float x = juce::jlimit (0.0f, 1.0f, proportion);
    if (! isStepped())
    {
        if (std::abs (x - value) < smallestChange)
            return;
        value = x;
        repaint();
        if (onChange)
            onChange (value);
        return;
    }
    // At least two steps are certain here, so n is not zero. With 5 steps, 0.6 * 4 = 2.4 rounds to
    // detent 2, which is stored as 0.5.
    const int n = steps - 1;
    const int index = std::min (juce::roundToInt (x * (float) n), n);
    const float q = std::min ((float) index / (float) n, 1.0f);
    const float old = value;
    if (std::abs (q - old) >= smallestChange)
    {
        value = q;
        repaint();
    }
    // Detents are compared, not proportions: a value that setValue left between detents may snap
    // into place without a report. The new value is already stored, so the callback can read it.
    if (onStep && juce::roundToInt (old * (float) n) != selectedIndex())
        onStep (selectedIndex());
}

void PlateSlider::paint (juce::Graphics& g)
{
    const float cy = (float) getHeight() * 0.5f;
    const float length = trackLength();
    const float cap = capX();

    g.setColour (juce::Colour (0xff020205));
    g.fillRoundedRectangle (20.0f, cy - 3.5f, length + 12.0f, 7.0f, 3.5f);

    // Near the left end the fill would be a mere sliver, so it starts once the cap is more than
    // one unit along.
    if (cap > 27.0f)
    {
        juce::Path fill;
        fill.addRoundedRectangle (22.0f, cy - 1.8f, cap - 22.0f, 3.6f, 1.8f);
        juce::DropShadow (accent.withAlpha (0.9f), 7, {}).drawForPath (g, fill);
        g.setGradientFill (juce::ColourGradient (fillFrom, trackStart, cy, accent, cap, cy, false));
        g.fillPath (fill);
    }

    if (isStepped())
    {
        const int selected = selectedIndex();
        const auto unselected = lavender.withAlpha (0.45f);
        for (int i = 0; i < steps; ++i)
        {
            // Without a track every tick stands on the same spot: draw the selected one only.
            if (length <= 0.0f && i != selected)
                continue;
            const float x = trackStart + (float) i * length / (float) (steps - 1);
            g.setColour (i == selected ? accent : unselected);
            g.fillRoundedRectangle (x - 1.5f, cy + 10.5f, 3.0f, 9.0f, 1.5f);
        }
    }

    const float width = capWidth > 0.0f ? capWidth : (float) getHeight() - 4.0f;
    drawArt (g, art, { cap, cy }, width, capAngle, 1.0f);
    if (isMouseOverOrDragging (true))
        drawArtGlow (g, art, glowColour, { cap, cy }, width, capAngle, 1.0f);
}

void PlateSlider::mouseEnter (const juce::MouseEvent&)
{
    repaint();
    if (onHover)
        onHover (true);
}

void PlateSlider::mouseExit (const juce::MouseEvent& e)
{
    repaint();
    // While a button is held the hover lasts; mouseUp ends it if the release falls outside.
    if (onHover && ! e.mods.isAnyMouseButtonDown())
        onHover (false);
}

void PlateSlider::mouseDown (const juce::MouseEvent& e)
{
    // With no popup handler a right press falls through and drags like a left one. Clearing
    // dragging keeps the rest of this press from moving the cap or ending a gesture that never
    // began.
    if (e.mods.isPopupMenu() && onPopup)
    {
        dragging = false;
        onPopup();
        return;
    }
    const float length = trackLength();
    if (length <= 0.0f)
    {
        dragging = false;
        return;
    }
    dragging = true;
    if (onGestureStart)
        onGestureStart();
    if (std::abs (e.position.x - capX()) > capSnap)
        setProportion ((e.position.x - trackStart) / length);
    // Taken after the jump, so the drag continues from where the cap landed.
    dragStartValue = value;
}

void PlateSlider::mouseDrag (const juce::MouseEvent& e)
{
    const float length = trackLength();
    if (! dragging || length <= 0.0f)
        return;
    // Measured from the press, not the last event, so snapping loses no movement. With 5 steps on
    // a track of 148, detents lie 37 apart and the cap changes over after about 18.5.
    setProportion (dragStartValue + (float) e.getDistanceFromDragStartX() / length);
}

void PlateSlider::mouseUp (const juce::MouseEvent& e)
{
    if (dragging && onGestureEnd)
        onGestureEnd();
    if (onHover && ! getLocalBounds().toFloat().contains (e.position))
        onHover (false);
    repaint();
}

void PlateSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    if (isStepped() || trackLength() <= 0.0f)
        return;
    if (onGestureStart)
        onGestureStart();
    // A default that is not finite restores 0. The gesture is opened and closed even when the
    // value is already there.
    const float restored = juce::jlimit (0.0f, 1.0f, std::isfinite (defaultValue) ? defaultValue : 0.0f);
    if (std::abs (restored - value) >= smallestChange)
    {
        value = restored;
        repaint();
        if (onChange)
            onChange (value);
    }
    if (onGestureEnd)
        onGestureEnd();
}
} // namespace meridian::face
