/*
 * Draws a caption of up to three parts in a row, label, value and dot, and turns mouse input into
 * callbacks. layout measures the texts, paint places the parts from those widths, and paintPart
 * picks the colour and edges of each text. A drag or a wheel step reaches the owner as gesture
 * start, adjustment and gesture end. The public fields are read afresh at each paint and setting
 * one does not repaint, so the owner has to ask for that.
 */
#include "face/widgets/Legend.h"

#include "face/text/FaceTypeface.h"
#include "face/text/TextDrawing.h"
#include "resources/Palette.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace meridian::face
{
namespace
{
constexpr float labelKerning = 0.08f;
constexpr float valueKerning = 0.03f;
constexpr float partGap = 14.0f;
constexpr float dotSpace = 16.0f;

float lineWidth (const juce::String& text, const juce::Font& font)
{
    if (text.isEmpty())
        return 0.0f;
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    // Whitespace counts, so a trailing space widens the line.
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}
} // namespace

Legend::Legend (float fontSizePx) : fontSize (fontSizePx)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

Legend::Layout Legend::layout() const
{
    Layout l;
    l.labelText = upperCase ? label.toUpperCase() : label;
    l.valueText = upperCase ? value.toUpperCase() : value;
    l.labelFont = faceFont (fontSize).withExtraKerningFactor (labelKerning);
    l.valueFont = faceFont (fontSize).withExtraKerningFactor (valueKerning);
    l.labelWidth = lineWidth (l.labelText, l.labelFont);
    l.valueWidth = lineWidth (l.valueText, l.valueFont);
    // The gap exists only between two visible texts. A label of 40 and a value of 30 with a dot
    // make 40 + 30 + 14 + 16 = 100.
    l.gap = (l.labelWidth > 0.0f && l.valueWidth > 0.0f) ? partGap : 0.0f;
    l.total = l.valueWidth + l.labelWidth + l.gap + (dot ? dotSpace : 0.0f);
    return l;
}

void Legend::flash()
{
    flashUntil = clock() + flashMs;
    repaint();
    // The delay outlasts flashMs, so this repaint finds the flash over and draws the normal
    // colours. A second flash while one is due restarts the delay.
    flashEnd.start (flashRepaintMs, [this] { repaint(); });
}

void Legend::paintPart (juce::Graphics& g, const Look& look, const juce::String& text, const juce::Font& font,
                        juce::Colour colour, juce::Rectangle<float> rect) const
{
    // A flash wins over a press. A pressed caption darkens when it glows, so the stronger glow
    // stands out, and brightens when it does not.
    auto c = colour;
    if (look.flashing)
        c = colour.interpolatedWith (juce::Colours::white, 0.85f);
    else if (look.pressed)
        c = look.glowing ? colour.darker (0.6f) : colour.brighter (0.5f);

    // Both edges are drawn before the text, which covers all but the unit by which they stick out:
    // the etch above, the glow below. They take on the text's alpha, so a faint text gets faint
    // edges.
    if (! etchColour.isTransparent())
    {
        g.setColour (etchColour.withMultipliedAlpha (c.getFloatAlpha()));
        drawThickText (g, text, font, rect.translated (0.0f, -1.0f), thickness);
    }
    if (look.glowing)
    {
        g.setColour (look.glow.withMultipliedAlpha (c.getFloatAlpha()));
        drawThickText (g, text, font, rect.translated (0.0f, 1.0f), thickness);
    }
    g.setColour (c);
    drawThickText (g, text, font, rect, thickness);
}

void Legend::paint (juce::Graphics& g)
{
    Look look;
    look.pressed = isMouseButtonDown();
    look.flashing = flashUntil > clock();
    look.glowing = ! glowColour.isTransparent();
    // The cap keeps the cast in range: an alpha of 200 gives 320, which would wrap to 64 in eight
    // bits.
    look.glow = look.pressed ? glowColour.withAlpha ((uint8_t) std::min (255, juce::roundToInt (glowColour.getAlpha() * 1.6f)))
                             : glowColour;
    const auto l = layout();
    const auto bounds = getLocalBounds().toFloat();

    juce::Graphics::ScopedSaveState saved (g);
    // The fixed point of the scale matches the alignment. A total of 100 in a width of 80 scales
    // by 0.8, about the left edge or the centre, and so just fills the bounds.
    if (squeezeToFit && l.total > bounds.getWidth() && l.total > 0.0f)
        g.addTransform (juce::AffineTransform::scale (bounds.getWidth() / l.total, 1.0f, alignLeft ? 0.0f : bounds.getWidth() / 2.0f, 0.0f));

    auto area = alignLeft ? juce::Rectangle<float> (bounds.getX(), bounds.getY(), std::max (l.total, 0.0f), bounds.getHeight())
                          : juce::Rectangle<float> (l.total, bounds.getHeight()).withCentre (bounds.getCentre());

    if (l.labelWidth > 0.0f)
    {
        // Each part takes its width off the left of area, so the next one starts where it ended.
        // The text's rectangle reaches 2 units past the measured width on both sides.
        const float seg = std::min (area.getWidth(), l.labelWidth);
        paintPart (g, look, l.labelText, l.labelFont, labelColour,
                   { area.getX() - 2.0f, area.getY(), std::max (seg + 4.0f, 0.0f), std::max (area.getHeight(), 0.0f) });
        const float step = std::min (area.getWidth() - seg, l.gap);
        area.setLeft (area.getX() + seg + step); // the right edge stays, the width shrinks
    }
    if (l.valueWidth > 0.0f)
    {
        const float seg = std::min (area.getWidth(), l.valueWidth);
        paintPart (g, look, l.valueText, l.valueFont, valueColour,
                   { area.getX() - 2.0f, area.getY(), std::max (seg + 4.0f, 0.0f), std::max (area.getHeight(), 0.0f) });
        area.setLeft (area.getX() + seg);
    }
    if (dot)
    {
        const juce::Rectangle<float> spot (area.getX() + 9.0f, area.getY() + area.getHeight() / 2.0f - 3.5f, 7.0f, 7.0f);
        juce::Path path;
        path.addEllipse (spot);
        juce::DropShadow (orange, 5, {}).drawForPath (g, path);
        g.setColour (orange);
        g.fillPath (path);
    }
}

void Legend::mouseEnter (const juce::MouseEvent&)
{
    repaint();
    if (onHover)
        onHover (true);
}

void Legend::mouseExit (const juce::MouseEvent&)
{
    repaint();
    if (onHover)
        onHover (false);
}

void Legend::mouseDown (const juce::MouseEvent& event)
{
    dragging = false;
    // Screen coordinates keep the distance right even if the component moves under the pointer.
    lastScreenY = event.getScreenY();
    repaint();
}

void Legend::mouseDrag (const juce::MouseEvent& event)
{
    if (! onAdjust)
        return;
    const int y = event.getScreenY();
    if (! dragging)
    {
        if (std::abs (y - lastScreenY) < dragThresholdPx)
            return;
        dragging = true;
        // The threshold's own travel is swallowed, so the value does not jump when a drag begins.
        // Pressed at 200, a move to 196 only starts the gesture, and a further move to 190 adjusts
        // by +6; up is positive.
        lastScreenY = y;
        if (onGestureStart)
            onGestureStart();
    }
    if (y != lastScreenY)
        onAdjust ((float) (lastScreenY - y));
    lastScreenY = y;
}

void Legend::mouseUp (const juce::MouseEvent& event)
{
    // A release that ends a drag never counts as a click, and one outside the bounds does nothing.
    if (dragging)
    {
        dragging = false;
        if (onGestureEnd)
            onGestureEnd();
    }
    else if (onClick && getLocalBounds().contains (event.getPosition()))
    {
        onClick();
    }
    repaint();
}

void Legend::mouseDoubleClick (const juce::MouseEvent&)
{
    if (onDoubleClick)
        onDoubleClick();
}

void Legend::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // Each wheel event is a whole gesture of its own. A deltaY of 0.1 adjusts by 4, or by -4 when
    // the wheel is reversed.
    if (onAdjust && std::abs (wheel.deltaY) > std::numeric_limits<float>::min())
    {
        if (onGestureStart)
            onGestureStart();
        onAdjust ((wheel.isReversed ? -wheel.deltaY : wheel.deltaY) * wheelUnits);
        if (onGestureEnd)
            onGestureEnd();
        return;
    }
    juce::Component::mouseWheelMove (event, wheel);
}
} // namespace meridian::face
