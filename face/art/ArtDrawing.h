#pragma once

#include <juce_graphics/juce_graphics.h>

namespace meridian::face
{
/** Draws art so its opaque part is `width` wide (× heightScale tall) centred on `centre`, turned by
    angleRadians clockwise. A null image gives a grey bar 0.4 × width high; art with no opaque
    pixel draws nothing. */
void drawArt (juce::Graphics& g, const juce::Image& image, juce::Point<float> centre, float width,
              float angleRadians, float heightScale);

/** A glowing outline where drawArt with the same placement puts the opaque part; nothing for a
    transparent colour, a null image or art with no opaque pixel. */
void drawArtGlow (juce::Graphics& g, const juce::Image& image, juce::Colour colour, juce::Point<float> centre,
                  float width, float angleRadians, float heightScale);
} // namespace meridian::face
