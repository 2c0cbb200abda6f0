/*
 * Upright geometry serves both orientations: layout() works it out afresh from the current size,
 * and painting and mouse handling start from that result. The horizontal form turns the drawing
 * and converts pointer positions to match. Pointer edits go through store() and then onChange,
 * inside a pair of gesture callbacks, while setValue() stores without telling the owner.
 */
#include "face/widgets/ColumnFader.h"

#include "face/art/ArtDrawing.h"
#include "face/art/OpaqueBounds.h"
#include "resources/Palette.h"

#include <cmath>

namespace meridian::face
{
namespace
{
constexpr float smallestChange = 0.000001f;
constexpr float capSnap = 16.0f; // a press this close to the cap does not jump
} // namespace

ColumnFader::ColumnFader (const juce::Image& artImage) : art (artImage)
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

float ColumnFader::Layout::tickY (int index, int count) const noexcept
{
    // With one tick (or no travel) the scale is the lower end alone.
    if (count <= 0)
        return lowerEnd;
    // Index 0 sits at the lower end and index count at the upper: with lowerEnd 174, travel 148
    // and count 10, index 5 lands at 100.
    return lowerEnd - (float) index * travel / (float) count;
}

ColumnFader::Layout ColumnFader::layout() const
{
    Layout l;
    l.along = (float) (horizontal ? getWidth() : getHeight());
    l.across = (float) (horizontal ? getHeight() : getWidth());
    l.capWidth = capWidth > 0.0f ? capWidth : l.across - 8.0f;
    l.margin = 26.0f * scale;
    if (capHeightScale < 1.0f && art.isValid())
    {
        const auto b = cachedOpaqueBounds (art);
        // Half the drawn cap's height plus a little room, so the cap stays inside at both ends.
        // Opaque art of 100 by 40 at capWidth 50, capHeightScale 0.5 and scale 1 gives 5 + 3 = 8.
        l.margin = b.getHeight() * 0.5f * l.capWidth / std::max (b.getWidth(), 1.0f) * capHeightScale + 3.0f * scale;
    }
    // In a short component the two margins would cross; an along of 40 with margin 26 gives
    // lowerEnd 26 and travel 0, not a negative travel.
    l.lowerEnd = std::max (l.along - l.margin, l.margin);
    l.travel = l.lowerEnd - l.margin;
    l.capCentre = { l.across * 0.5f, l.lowerEnd - value * l.travel };
    return l;
}

void ColumnFader::setValue (float proportion)
{
    // Tested before clamping because NaN passes through jlimit and would then be stored.
    if (std::isfinite (proportion))
        store (juce::jlimit (0.0f, 1.0f, proportion));
}

void ColumnFader::store (float proportion)
{
    if (std::abs (proportion - value) < smallestChange)
        return;
    value = proportion;
    repaint();
}

void ColumnFader::paint (juce::Graphics& g)
{
    const auto l = layout();
    juce::Graphics::ScopedSaveState saved (g);
    // Sends a layout point (x, y) to (width - y, x); alongPosition() undoes the same turn, so the
    // two must change together.
    if (horizontal)
        g.addTransform (juce::AffineTransform::rotation (1.5707964f).translated ((float) getWidth(), 0.0f));

    g.setColour (juce::Colour (0xff020205));
    g.fillRoundedRectangle (l.across * 0.5f - 3.0f * scale, l.margin - 8.0f * scale, 6.0f * scale, l.travel + 16.0f * scale,
                            3.0f * scale);

    if (tickCount >= 0)
    {
        const int count = l.travel > 0.0f ? tickCount : 0;
        for (int i = 0; i <= count; ++i)
        {
            const bool lit = i == highlightedTick;
            const float length = (lit ? 12.0f : 7.0f) * scale;
            g.setColour (orange.withAlpha (lit ? 0.95f : 0.6f));
            g.fillRect (l.across - 6.0f * scale - length, l.tickY (i, count) - 0.8f, length, 1.6f);
        }
    }

    drawArt (g, art, l.capCentre, l.capWidth, 0.0f, capHeightScale);
    if (isMouseOverOrDragging (true))
        drawArtGlow (g, art, glowColour, l.capCentre, l.capWidth, 0.0f, capHeightScale);
}

float ColumnFader::alongPosition (const juce::MouseEvent& e) const
{
    return horizontal ? (float) getWidth() - e.position.x : e.position.y;
}

void ColumnFader::mouseEnter (const juce::MouseEvent&)
{
    // The glow in paint() depends on the pointer's state, so entering, leaving and releasing each
    // ask for a repaint.
    repaint();
    if (onHover)
        onHover (true);
}

void ColumnFader::mouseExit (const juce::MouseEvent&)
{
    repaint();
    if (onHover)
        onHover (false);
}

void ColumnFader::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu() && onPopup)
    {
        dragging = false;
        onPopup();
        return;
    }
    const auto l = layout();
    if (l.travel <= 0.0f)
    {
        dragging = false;
        return;
    }
    dragging = true;
    if (onGestureStart)
        onGestureStart();
    const float a = alongPosition (e);
    if (std::abs (a - l.capCentre.y) > capSnap)
    {
        const float p = juce::jlimit (0.0f, 1.0f, (l.lowerEnd - a) / l.travel);
        if (std::abs (p - value) >= smallestChange)
        {
            store (p);
            if (onChange)
                onChange (value);
        }
    }
    // Read after any jump, so a drag continues from the cap's new place, and a press near the cap
    // moves it without a jolt.
    dragStartValue = value;
}

void ColumnFader::mouseDrag (const juce::MouseEvent& e)
{
    const float travel = layout().travel;
    if (! dragging || travel <= 0.0f)
        return;
    const int d = horizontal ? -e.getDistanceFromDragStartX() : e.getDistanceFromDragStartY();
    // Measured from the press, not the last event, so clamping loses nothing when the pointer
    // returns. With travel 200 and a start of 0.5, moving 50 pixels up gives 0.75.
    const float v = juce::jlimit (0.0f, 1.0f, dragStartValue - (float) d / travel);
    if (std::abs (v - value) >= smallestChange)
    {
        store (v);
        if (onChange)
            onChange (value);
    }
}

void ColumnFader::mouseUp (const juce::MouseEvent&)
{
    if (dragging && onGestureEnd)
        onGestureEnd();
    repaint();
}

void ColumnFader::mouseDoubleClick (const juce::MouseEvent&)
{
    if (layout().travel <= 0.0f)
        return;
    // JUCE sends the double click after mouseUp, when the press's gesture has already ended, so
    // the reset opens its own.
    if (onGestureStart)
        onGestureStart();
    const float restored = juce::jlimit (0.0f, 1.0f, std::isfinite (defaultValue) ? defaultValue : 0.5f);
    if (std::abs (restored - value) >= smallestChange)
    {
        store (restored);
        if (onChange)
            onChange (value);
    }
    if (onGestureEnd)
        onGestureEnd();
}
} // namespace meridian::face
