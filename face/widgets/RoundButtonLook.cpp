/*
 * Paints a round button in layers from back to front: metal rim, dark well, violet halo and ring,
 * then the shaded cap with its light. Nearly all sizes are multiples of one unit taken from the
 * area, so the look scales as a whole. The wide variant renders the same drawing into an image and
 * stretches its middle, which keeps the ends round.
 */
#include "face/widgets/RoundButtonLook.h"

#include "face/widgets/KeptShadow.h"
#include "resources/Palette.h"

#include <algorithm>

namespace meridian::face
{
namespace
{
juce::Rectangle<float> circle (juce::Point<float> centre, float diameter)
{
    return juce::Rectangle<float> (diameter, diameter).withCentre (centre);
}
} // namespace

void drawRoundButton (juce::Graphics& g, juce::Rectangle<float> area, float press, float light)
{
    // An 80 by 60 area gives u = 1.5, so the 34-unit rim is 51 across.
    const float u = std::min (area.getWidth(), area.getHeight()) / 40.0f;
    // The negated comparison makes a NaN size return here as well as an empty one.
    if (! (u > 0.0f))
        return;
    const auto c = area.getCentre();
    const float p = juce::jlimit (0.0f, 1.2f, press);
    const float glow = juce::jlimit (0.0f, 1.0f, light);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff8f8c9cu), c + juce::Point<float> (-6.0f * u, -9.0f * u),
                                             juce::Colour (0xff1e1d25u), c + juce::Point<float> (8.0f * u, 12.0f * u), true));
    g.fillEllipse (circle (c, 34.0f * u));

    g.setColour (juce::Colour (0xff07060au));
    g.fillEllipse (circle (c, 28.0f * u));

    if (glow > 0.01f)
    {
        juce::Path halo;
        halo.addEllipse (circle (c, 25.0f * u));
        // Lit buttons over the sky repaint with every frame of it: their halo is blurred once.
        KeptShadow::ofThisThread().draw (g, halo, violet.withAlpha (0.9f * glow), std::max (1, juce::roundToInt (7.0f * u)));
    }

    g.setColour (violet.interpolatedWith (juce::Colour (0xff2a2140u), 1.0f - glow));
    g.drawEllipse (circle (c, 25.0f * u), 1.8f * u);

    // Pressing shrinks the cap and moves it down: at p = 1 it is 18 units wide and sits 0.8 units
    // lower.
    const float capDiameter = 20.0f * u * (1.0f - 0.1f * p);
    const auto capCentre = c + juce::Point<float> (0.0f, 0.8f * u * p);
    const auto cap = circle (capCentre, capDiameter);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffb9b5c6u).interpolatedWith (juce::Colour (0xff6c6878u), p / 2.0f),
                                             capCentre + juce::Point<float> (-3.0f * u, -4.0f * u), juce::Colour (0xff24222cu),
                                             capCentre + juce::Point<float> (5.0f * u, 6.0f * u), true));
    g.fillEllipse (cap);

    if (glow > 0.01f)
    {
        // The light fades from the cap's centre to nothing at its current edge, so it shrinks with
        // the cap.
        g.setGradientFill (juce::ColourGradient (lavender.withAlpha (0.75f * glow), capCentre, violet.withAlpha (0.0f),
                                                 capCentre + juce::Point<float> (capDiameter / 2.0f, 0.0f), true));
        g.fillEllipse (cap);
    }

    g.setColour (juce::Colour (0xff0b0a10u));
    g.drawEllipse (cap, 1.0f);
}

void drawRoundButtonWide (juce::Graphics& g, juce::Rectangle<float> area, float press, float light)
{
    const float w = area.getWidth(), h = area.getHeight();
    if (! (w > h))
    {
        drawRoundButton (g, area, press, light);
        return;
    }
    // The square is sized in device pixels to keep the ends sharp on a scaled display: h = 40 at
    // scale 2 gives n = 80.
    const float scale = std::max (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    int n = juce::roundToInt (h * scale);
    if (n < 9)
        n = 8;
    const int m = n / 2;

    juce::Image square (juce::Image::ARGB, n, n, true, juce::SoftwareImageType());
    {
        juce::Graphics sg (square);
        drawRoundButton (sg, square.getBounds().toFloat(), press, light);
    }
    const float x = area.getX(), y = area.getY();
    const auto stretch = juce::RectanglePlacement::stretchToFit;
    g.drawImage (square.getClippedImage ({ 0, 0, m, n }), { x, y, h / 2.0f, h }, stretch);
    // One pixel column fills the stretch between the ends and overlaps each by a quarter unit, so
    // no seam opens there. In a 100 by 40 area at x = 0 it spans 19.75 to 80.25.
    g.drawImage (square.getClippedImage ({ m, 0, 1, n }), { x + h / 2.0f - 0.25f, y, w - h + 0.5f, h }, stretch);
    g.drawImage (square.getClippedImage ({ m, 0, n - m, n }), { x + w - h / 2.0f, y, h / 2.0f, h }, stretch);
}
} // namespace meridian::face
