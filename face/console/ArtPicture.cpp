/*
 * Fills the stage with the ground colour, then stretches the art over it, so the ground shows
 * through wherever the art is transparent.
 */
#include "face/console/ArtPicture.h"

namespace meridian::face
{
ArtPicture::ArtPicture (const juce::Image& artIn) : art (artIn) {}

void ArtPicture::paintPicture (juce::Graphics& g)
{
    const juce::Rectangle<float> stage { 0.0f, 0.0f, (float) designWidth, (float) designHeight };
    g.setColour (juce::Colour (ground));
    g.fillRect (stage);
    if (art.isValid())
        g.drawImage (art, stage);
}
} // namespace meridian::face
