/*
 * Places art by its opaque part rather than by its whole image, so transparent margins affect
 * neither size nor position. drawArt draws the image and drawArtGlow a blurred outline around the
 * same rectangle; both take their bounds from cachedOpaqueBounds and must keep the same scale and
 * rotation to line up.
 */
#include "face/art/ArtDrawing.h"

#include "face/art/OpaqueBounds.h"

namespace meridian::face
{
void drawArt (juce::Graphics& g, const juce::Image& image, juce::Point<float> centre, float width,
              float angleRadians, float heightScale)
{
    if (! image.isValid())
    {
        g.setColour (juce::Colours::grey);
        const float height = 0.4f * width;
        g.fillRoundedRectangle (centre.x - width / 2.0f, centre.y - height / 2.0f, width, height, 4.0f);
        return;
    }
    const auto b = cachedOpaqueBounds (image);
    if (b.isEmpty())
        return;
    // A 200 pixel image whose opaque part is 100 wide, drawn at width 50, gets a scale of 0.5, so
    // the whole image spans 100. The empty test above keeps this from dividing by zero.
    const float s = width / b.getWidth();
    // JUCE draws images with the context's current opacity, so one left by earlier drawing would
    // dim the art.
    g.setOpacity (1.0f);
    // The opaque centre moves to the origin first, so scaling and turning happen around it.
    // Scaling before rotation keeps heightScale along the art's own height.
    const auto transform = juce::AffineTransform::translation (-(b.getX() + b.getWidth() * 0.5f),
                                                               -(b.getY() + b.getHeight() * 0.5f))
                               .scaled (s, s * heightScale)
                               .rotated (angleRadians)
                               .translated (centre);
    g.drawImageTransformed (image, transform, false);
}

void drawArtGlow (juce::Graphics& g, const juce::Image& image, juce::Colour colour, juce::Point<float> centre,
                  float width, float angleRadians, float heightScale)
{
    if (colour.getAlpha() == 0 || ! image.isValid())
        return;
    const auto b = cachedOpaqueBounds (image);
    if (b.isEmpty())
        return;
    const float s = width / b.getWidth();
    const float w = b.getWidth() * s;
    const float h = b.getHeight() * s * heightScale;
    juce::Path box;
    // The inset of 0.8 is half the 1.6 stroke, so the stroke's outer edge lies on the opaque
    // rectangle. The lower limit of 0 keeps very small art from giving a negative size.
    box.addRoundedRectangle (-w / 2.0f + 0.8f, -h / 2.0f + 0.8f, std::max (w - 1.6f, 0.0f), std::max (h - 1.6f, 0.0f),
                             0.12f * std::min (w, h));
    box.applyTransform (juce::AffineTransform::rotation (angleRadians).translated (centre));
    juce::Path outline;
    juce::PathStrokeType (1.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt).createStrokedPath (outline, box);
    // The blur goes down first so that the sharper outline lies on top of it.
    juce::DropShadow (colour, 6, {}).drawForPath (g, outline);
    g.setColour (colour.withMultipliedAlpha (0.75f));
    g.fillPath (outline);
}
} // namespace meridian::face
