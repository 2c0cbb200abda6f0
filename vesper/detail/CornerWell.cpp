/*
 * Paints a shortened, tilted fader well by drawing the whole cockpit picture three times, each
 * time shifted and clipped to show another part of the long well. The body goes down first and the
 * two end caps cover its ends, all under one transform and one eight-sided clip.
 */
#include "vesper/detail/CornerWell.h"

#include "resources/CockpitLayout.h"

namespace meridian::vesper::detail
{
namespace
{
constexpr float wellScale = 0.3f;
constexpr float wellHeight = 76.0f;
constexpr float corner = 2.1f;

// Brings the well's left edge and fromY to the origin, scales, then moves them to the target
// point. With art at twice the layout size q is 2, so the shift doubles and the scale halves to
// 0.15. The caller's clip must hide the rest of the picture.
void drawPiece (juce::Graphics& g, const juce::Image& image, float q, float fromY, juce::Point<float> to)
{
    const auto& well = cockpit::inFaderSlot;
    g.drawImageTransformed (image, juce::AffineTransform::translation (-well.getX() * q, -fromY * q)
                                       .scaled (wellScale / q)
                                       .translated (to));
}

juce::Path rectanglePath (juce::Rectangle<float> area)
{
    juce::Path path;
    path.addRectangle (area);
    return path;
}
} // namespace

void drawCornerWell (juce::Graphics& g, const juce::Image& cockpitImage, const CornerSlot& slot)
{
    if (! cockpitImage.isValid())
        return;
    const auto& well = cockpit::inFaderSlot;
    juce::Graphics::ScopedSaveState state (g);
    auto place = juce::AffineTransform();
    if (slot.mirrored)
        place = juce::AffineTransform::scale (-1.0f, 1.0f, slot.x, slot.y);
    // The mirror applies first and the tilt second, both about the slot's point, which therefore
    // stays in place.
    g.addTransform (place.rotated (slot.angle, slot.x, slot.y));

    const float w = wellScale * well.getWidth();
    const float left = slot.x - w / 2.0f;
    // 38 is half of wellHeight, which centres the well on the slot.
    const float top = slot.y - 38.0f;
    juce::Path octagon;
    octagon.startNewSubPath (left + corner, top);
    octagon.lineTo (left + w - corner, top);
    octagon.lineTo (left + w, top + corner);
    octagon.lineTo (left + w, top + wellHeight - corner);
    octagon.lineTo (left + w - corner, top + wellHeight);
    octagon.lineTo (left + corner, top + wellHeight);
    octagon.lineTo (left, top + wellHeight - corner);
    octagon.lineTo (left, top + corner);
    octagon.closeSubPath();
    g.reduceClipRegion (octagon);

    const float q = (float) cockpitImage.getWidth() / cockpit::pictureWidth;
    drawPiece (g, cockpitImage, q, well.getY() + 32.0f, { left, top });
    {
        juce::Graphics::ScopedSaveState cap (g);
        // 9.6 px is 32 units at 0.3, exactly the part of the well that the body skipped.
        g.reduceClipRegion (rectanglePath ({ left, top, w, 9.6f }));
        drawPiece (g, cockpitImage, q, well.getY(), { left, top });
    }
    {
        juce::Graphics::ScopedSaveState cap (g);
        // 24 units at 0.3 are 7.2 px, and 68.8 + 7.2 reaches the full 76.
        g.reduceClipRegion (rectanglePath ({ left, top + 68.8f, w, 7.2f }));
        drawPiece (g, cockpitImage, q, well.getBottom() - 24.0f, { left, top + 68.8f });
    }
}
} // namespace meridian::vesper::detail
