/*
 * Paints a fixed emblem into a square of a chosen side and centre. The shapes are laid out on a
 * 40-unit grid whose middle is (20, 20), and one transform moves that middle to the origin, scales
 * and then shifts it to the requested centre. The dark disc goes first because it is opaque and
 * would cover what is drawn before it.
 */
#include "appkit/about/DefaultPicture.h"

#include "resources/Palette.h"

namespace quillmark::appkit
{
void DefaultPicture::draw (juce::Graphics& g, float centreX, float centreY, float size)
{
    // Written as a negation so that NaN is turned away together with zero and negative sizes.
    if (! (size > 0.0f))
        return;
    // Drawn in a 40-unit square.
    const auto toSquare = juce::AffineTransform::translation (-20.0f, -20.0f).scaled (size / 40.0f).translated (centreX, centreY);
    const auto circle = [] (float diameter) {
        juce::Path path;
        path.addEllipse (20.0f - diameter * 0.5f, 20.0f - diameter * 0.5f, diameter, diameter);
        return path;
    };
    // The transform applies to the path before it is stroked, so line widths have to be scaled
    // separately: at size 80 a width of 2 becomes 4.
    const float scale = size / 40.0f;

    g.setColour (juce::Colour (0xff0b0b11));
    g.fillPath (circle (40.0f), toSquare);
    g.setColour (meridian::facePalette::violet);
    g.strokePath (circle (37.0f), juce::PathStrokeType (2.0f * scale), toSquare);
    g.setColour (meridian::facePalette::lavender);
    g.strokePath (circle (24.0f), juce::PathStrokeType (1.6f * scale), toSquare);

    juce::Path chevrons;
    const float points[4][6] = {
        { 16, 6, 20, 10, 24, 6 }, { 16, 34, 20, 30, 24, 34 }, { 6, 16, 10, 20, 6, 24 }, { 34, 16, 30, 20, 34, 24 }
    };
    for (const auto& p : points)
    {
        chevrons.startNewSubPath (p[0], p[1]);
        chevrons.lineTo (p[2], p[3]);
        chevrons.lineTo (p[4], p[5]);
    }
    g.strokePath (chevrons, juce::PathStrokeType (2.0f * scale, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                  toSquare);

    g.setColour (meridian::facePalette::orange);
    g.fillPath (circle (7.0f), toSquare);
}
} // namespace quillmark::appkit
