/*
 * Keeps two positions: rawValue, which gestures move freely, and value, its snapped result. Drags,
 * steps and the reset change rawValue and then call applyRawValue, which snaps it and, when the
 * value moved, repaints and calls onChange; setValue sets both without snapping. These user
 * changes run between onGestureStart and onGestureEnd, so a new input path needs that pair as
 * well.
 */
#include "face/widgets/ArtKnob.h"

#include "face/art/OpaqueBounds.h"
#include "resources/Palette.h"

#include <algorithm>
#include <cmath>

namespace meridian::face
{
namespace
{
constexpr float smallestChange = 0.000001f;
const juce::Colour emptyBody { 0xff1a1822u };
const juce::Colour pointerFill { 0xffd9c8ffu };
} // namespace

ArtKnob::ArtKnob (const juce::Image* artImage, float pointerInnerEnd, float pointerOuterEnd, float pointerBarWidth)
    : art (artImage), pointerInner (pointerInnerEnd), pointerOuter (pointerOuterEnd), pointerWidth (pointerBarWidth)
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setWantsKeyboardFocus (true);
}

// A snap result that is NaN or infinite falls back to the current value, which leaves the knob
// where it is.
float ArtKnob::snapped (float position) const
{
    const float v = snap ? snap (position) : position;
    return std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : value;
}

void ArtKnob::setValue (float newValue)
{
    if (! std::isfinite (newValue))
        return;
    const float v = juce::jlimit (0.0f, 1.0f, newValue);
    rawValue = v;
    if (std::abs (v - value) >= smallestChange)
    {
        value = v;
        repaint();
    }
}

// rawValue keeps small moves even while the snap hides them. With snapping to tenths, arrow steps
// of 0.012 from 0.5 reach 0.548 after four presses and still show 0.5; the fifth gives 0.56 and
// the value becomes 0.6.
void ArtKnob::applyRawValue()
{
    const float v = snapped (rawValue);
    if (std::abs (v - value) < smallestChange)
        return;
    value = v;
    repaint();
    if (onChange)
        onChange (value);
}

void ArtKnob::step (float amount)
{
    if (onGestureStart)
        onGestureStart();
    if (std::isfinite (amount))
        rawValue = juce::jlimit (0.0f, 1.0f, rawValue + amount);
    applyRawValue();
    if (onGestureEnd)
        onGestureEnd();
}

void ArtKnob::mouseEnter (const juce::MouseEvent&)
{
    repaint();
    if (onHover)
        onHover (true);
}

void ArtKnob::mouseExit (const juce::MouseEvent&)
{
    repaint();
    if (onHover)
        onHover (false);
}

void ArtKnob::mouseDown (const juce::MouseEvent& event)
{
    // Returning before dragging is set makes mouseDrag and mouseUp ignore the rest of this press,
    // so no gesture end is sent without a start.
    if (onPopup && event.mods.isPopupMenu())
    {
        onPopup();
        return;
    }
    dragging = true;
    dragStartValue = snap ? snapped (value) : value;
    dragStartY = event.getScreenY();
    if (onGestureStart)
        onGestureStart();
    repaint();
}

void ArtKnob::mouseDrag (const juce::MouseEvent& event)
{
    if (! dragging)
        return;
    const float range = event.mods.isShiftDown() ? fineDragRange : dragRange;
    // Measured from the press, with screen y growing downwards: 70 pixels up adds 70 / 280 = 0.25,
    // or 0.05 with Shift.
    rawValue = juce::jlimit (0.0f, 1.0f, (float) (dragStartY - event.getScreenY()) / range + dragStartValue);
    applyRawValue();
}

void ArtKnob::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;
    dragging = false;
    repaint();
    if (onGestureEnd)
        onGestureEnd();
}

void ArtKnob::mouseDoubleClick (const juce::MouseEvent&)
{
    if (onGestureStart)
        onGestureStart();
    rawValue = juce::jlimit (0.0f, 1.0f, defaultValue);
    applyRawValue();
    if (onGestureEnd)
        onGestureEnd();
}

void ArtKnob::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    step ((wheel.isReversed ? -wheelStep : wheelStep) * wheel.deltaY);
}

bool ArtKnob::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        step (wheelStep * arrowDelta);
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        step (-wheelStep * arrowDelta);
    else
        return false;
    return true;
}

void ArtKnob::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const float side = std::min (bounds.getWidth(), bounds.getHeight());
    const auto square = juce::Rectangle<float> (side, side).withCentre (bounds.getCentre());
    paintBody (g, square);
    paintPointer (g, square);
}

void ArtKnob::paintBody (juce::Graphics& g, juce::Rectangle<float> square) const
{
    const float side = square.getWidth();
    const auto opaque = (art != nullptr && art->isValid()) ? cachedOpaqueBounds (*art) : juce::Rectangle<float>();
    if (art == nullptr || ! art->isValid())
    {
        g.setColour (emptyBody);
        g.fillEllipse (square);
        return;
    }
    if (opaque.isEmpty())
        return;
    // The smaller ratio fits the whole opaque part: 200 × 100 in a square of 50 gives k = 0.25 and
    // a 50 × 25 picture.
    const float k = std::min (side / opaque.getWidth(), side / opaque.getHeight());
    const auto drawn = juce::Rectangle<float> (opaque.getWidth() * k, opaque.getHeight() * k).withCentre (square.getCentre());
    // Images are drawn with the context's current opacity, so it is reset first.
    g.setOpacity (1.0f);
    // Moving the opaque corner to the origin first keeps it there through the scaling, so the last
    // translation puts it exactly at the corner of drawn.
    g.drawImageTransformed (*art, juce::AffineTransform::translation (-opaque.getX(), -opaque.getY())
                                      .scaled (k)
                                      .translated (drawn.getX(), drawn.getY()));
}

void ArtKnob::paintPointer (juce::Graphics& g, juce::Rectangle<float> square)
{
    const float radius = square.getWidth() / 2.0f;
    // setValue stores an unsnapped value, so it is snapped here for drawing.
    drawnValue = snap ? snapped (value) : value;

    const float w = pointerWidth * radius;
    juce::Path pointer;
    // Built pointing up from the origin, since the rotation must come before the move to the
    // centre. With radius 50, ends of 0.5 and 0.9 give a bar that starts at y = -45 and is 20
    // long.
    pointer.addRoundedRectangle (-w / 2.0f, -pointerOuter * radius, w, (pointerOuter - pointerInner) * radius, w / 2.0f);
    const auto centre = square.getCentre();
    pointer.applyTransform (juce::AffineTransform::rotation (juce::degreesToRadians (pointerDegrees (drawnValue)))
                                .translated (centre.x, centre.y));

    const bool pressed = dragging || isMouseButtonDown();
    juce::DropShadow (violet.withAlpha (pressed ? 1.0f : 0.85f), std::max (1, juce::roundToInt (radius * 0.1f)), {})
        .drawForPath (g, pointer);
    g.setColour (pressed ? pointerFill.brighter (0.15f) : pointerFill);
    g.fillPath (pointer);
}
} // namespace meridian::face
