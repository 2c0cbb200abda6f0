/*
 * Hovering sets a spring's target, the timer steps the spring, and paint() uses its value as the
 * strength of either a tinted mask or a composed lit image. The areas are in the parent's
 * coordinates, so hit tests add the component's position and painting subtracts it. Composing is
 * costly next to drawing, so the lit image is kept and reused while the display scale stays the
 * same.
 */
#include "face/widgets/Emblem.h"

#include <algorithm>
#include <cmath>

namespace meridian::face
{
namespace
{
// How closely curves in hitArea are flattened for the test; it adds no border around the shape.
constexpr float hitTolerance = 1.0f;
constexpr float invisibleGlow = 0.004f;
const juce::Colour plainTint { 0xff4a36a2u };

juce::Image clearedImage (int w, int h)
{
    // Both sides are held to at least 1 because juce::Image needs positive sizes, and the pixels
    // are cleared so that layers build up on transparency.
    return juce::Image (juce::Image::ARGB, std::max (1, w), std::max (1, h), true, juce::SoftwareImageType());
}
} // namespace

Emblem::Emblem() = default;

juce::Rectangle<float> Emblem::litBox() const
{
    // The 5-unit border matches the pad in composePlainLit(); change one alone and the plain lit
    // logo is stretched out of place.
    auto box = logoArea.expanded (5.0f);
    box.setSize (std::max (0.0f, box.getWidth()), std::max (0.0f, box.getHeight()));
    const auto hitBounds = hitArea.getBounds();
    // The box grows to the hit area only when composeStyledLit() will run and paint a plate there.
    if (! litStyle.centreColour.isTransparent() && ! litStyle.plateColour.isTransparent() && ! box.isEmpty()
        && ! hitBounds.isEmpty())
        box = box.getUnion (hitBounds);
    return box;
}

bool Emblem::hitTest (int x, int y)
{
    return hitArea.contains ((float) (x + getX()), (float) (y + getY()), hitTolerance);
}

void Emblem::mouseEnter (const juce::MouseEvent&)
{
    glowSpring.target = 1.0f;
    startTimerHz (60);
}

void Emblem::mouseExit (const juce::MouseEvent&)
{
    glowSpring.target = 0.0f;
    startTimerHz (60);
}

void Emblem::mouseUp (const juce::MouseEvent& event)
{
    const auto inParent = event.position + getPosition().toFloat();
    // JUCE sends the release to the component that was pressed, wherever the pointer is by then,
    // so the shape is tested again: dragging off before letting go cancels the click.
    if (onClick && hitArea.contains (inParent, hitTolerance))
        onClick();
}

void Emblem::timerCallback()
{
    if (! glowSpring.step())
        stopTimer();
    repaint();
}

void Emblem::paint (juce::Graphics& g)
{
    const float amount = juce::jlimit (0.0f, 1.0f, glow());
    // At rest this leaves before the mask is updated or a lit image composed.
    if (amount < invisibleGlow || logo == nullptr)
        return;
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto offset = -getPosition().toFloat();
    if (lampColour.isTransparent())
    {
        logo->update (scale, logoArea);
        if (! logo->image().isValid())
            return;
        g.setColour (plainTint.withAlpha (0.5f * amount));
        // The final true uses the image's alpha as a stencil for the current colour.
        g.drawImage (logo->image(), logoArea.translated (offset.x, offset.y), juce::RectanglePlacement::stretchToFit, true);
        return;
    }
    const auto image = litImage (scale);
    if (! image.isValid())
        return;
    g.setOpacity (amount);
    g.drawImage (image, litBox().translated (offset.x, offset.y), juce::RectanglePlacement::stretchToFit);
}

juce::Image Emblem::litImage (float scale)
{
    if (lampColour.isTransparent() || logo == nullptr)
        return {};
    // Scale is the only key, so code that changes the colours, style or areas after the first lit
    // paint has to clear cachedLit as well.
    if (cachedLit.isValid() && std::abs (scale - litScale) < 0.001f)
        return cachedLit;
    // Comes before composing, since both compose methods read the mask from logo->image().
    logo->update (scale, logoArea);
    if (! logo->image().isValid())
        return {};
    cachedLit = litStyle.centreColour.isTransparent() ? composePlainLit (scale) : composeStyledLit (scale);
    litScale = scale;
    return cachedLit;
}

juce::Image Emblem::composePlainLit (float scale) const
{
    const auto& mask = logo->image();
    const int mw = mask.getWidth(), mh = mask.getHeight();
    const int pad = juce::roundToInt (5.0f * scale);
    auto out = clearedImage (mw + 2 * pad, mh + 2 * pad);
    auto white = clearedImage (mw + 2 * pad, mh + 2 * pad);
    {
        juce::Graphics wg (white);
        wg.setColour (juce::Colours::white);
        wg.drawImageAt (mask, pad, pad, true);
    }
    juce::Graphics g (out);
    juce::DropShadow (lampColour.withAlpha (0.55f), std::max (1, juce::roundToInt (4.0f * scale)), {}).drawForImage (g, white);
    const juce::Point<float> centre ((float) pad + (float) mw / 2.0f, (float) pad + (float) mh / 2.0f);
    // A radial fill, brightest at the centre and reaching the plain lamp colour at 0.6 of the
    // mask's height: 24 pixels out for a mask 40 high.
    g.setGradientFill (juce::ColourGradient (lampColour.interpolatedWith (juce::Colours::white, 0.45f).withAlpha (0.92f), centre,
                                             lampColour.withAlpha (0.55f), centre - juce::Point<float> (0.0f, 0.6f * (float) mh), true));
    g.drawImageAt (mask, pad, pad, true);
    return out;
}

juce::Image Emblem::composeStyledLit (float scale) const
{
    const auto& mask = logo->image();
    const auto box = litBox();
    const int w = std::max (1, juce::roundToInt (scale * box.getWidth()));
    const int h = std::max (1, juce::roundToInt (scale * box.getHeight()));
    auto out = clearedImage (w, h);
    juce::Graphics g (out);
    // From parent coordinates to image pixels: with the box at (10, 20) and scale 2, the point
    // (15, 30) becomes (10, 20).
    const auto toImage = juce::AffineTransform::translation (-box.getX(), -box.getY()).scaled (scale);

    if (! litStyle.plateColour.isTransparent())
    {
        const auto centre = logoArea.getCentre();
        const auto bounds = hitArea.getBounds();
        // The distance to the farthest corner of the hit bounds, so the plate's fade to a third of
        // its alpha spans the whole shape.
        float reach = 0.0f;
        for (auto corner : { bounds.getTopLeft(), bounds.getTopRight(), bounds.getBottomLeft(), bounds.getBottomRight() })
            reach = std::max (reach, centre.getDistanceFrom (corner));
        const auto from = centre.transformedBy (toImage);
        const auto to = (centre + juce::Point<float> (reach, 0.0f)).transformedBy (toImage);
        g.setGradientFill (juce::ColourGradient (litStyle.plateColour, from,
                                                 litStyle.plateColour.withMultipliedAlpha (1.0f / 3.0f), to, true));
        g.fillPath (hitArea, toImage);
    }

    const int mx = juce::roundToInt (scale * (logoArea.getX() - box.getX()));
    const int my = juce::roundToInt (scale * (logoArea.getY() - box.getY()));
    auto white = clearedImage (w, h);
    {
        juce::Graphics wg (white);
        wg.setColour (juce::Colours::white);
        wg.drawImageAt (mask, mx, my, true);
    }
    // The order is the layering: plate, wide glow, tight glow, then the logo, each over the one
    // before.
    if (! litStyle.wideGlowColour.isTransparent())
        juce::DropShadow (litStyle.wideGlowColour, std::max (1, juce::roundToInt (litStyle.wideGlowRadius * scale)), {})
            .drawForImage (g, white);
    if (! litStyle.tightGlowColour.isTransparent())
        juce::DropShadow (litStyle.tightGlowColour, std::max (1, juce::roundToInt (litStyle.tightGlowRadius * scale)), {})
            .drawForImage (g, white);

    const juce::Point<float> maskCentre ((float) mx + (float) mask.getWidth() / 2.0f, (float) my + (float) mask.getHeight() / 2.0f);
    // The radius runs from the mask's centre to its top left corner, so the full rim colour is met
    // only at the corners.
    g.setGradientFill (juce::ColourGradient (litStyle.centreColour, maskCentre, litStyle.rimColour,
                                             { (float) mx, (float) my }, true));
    g.drawImageAt (mask, mx, my, true);
    return out;
}
} // namespace meridian::face
