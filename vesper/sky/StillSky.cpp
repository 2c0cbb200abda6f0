/*
 * Paints one channel's picture over a dark fill from two cached stages: a channel change reloads
 * it, a size or scale change only resamples it, and hiding drops both.
 */
#include "vesper/sky/StillSky.h"

#include "face/art/ArtFiles.h"

namespace meridian::vesper
{
StillSky::StillSky() { setInterceptsMouseClicks (false, false); }

juce::Image StillSky::stillFor (int channel)
{
    return face::loadArt ("VesperAmp", stillNames[(size_t) juce::jlimit (0, 3, channel)]);
}

void StillSky::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff010104u));
    if (channel != shownChannel)
    {
        still = stillFor (channel);
        shownChannel = channel;
        // The size test below would otherwise keep the old channel's pixels when the size is
        // unchanged.
        scaled = {};
    }
    // shownChannel is already set, so a failed load is not retried at each repaint.
    if (! still.isValid())
        return;

    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int pw = juce::roundToInt ((float) getWidth() * scale), ph = juce::roundToInt ((float) getHeight() * scale);
    if (pw < 1 || ph < 1)
        return;
    if (scaled.getWidth() != pw || scaled.getHeight() != ph)
        scaled = still.rescaled (pw, ph, juce::Graphics::highResamplingQuality);

    // Put the picture's pixels on whole device pixels, so the blit does not filter again.
    const auto* top = getTopLevelComponent();
    const auto onScreen = top->getLocalPoint (this, juce::Point<float>()) * scale;
    // At scale 1.25, x = 3 falls on 3.75, giving a shift of 0.25 device pixels.
    const juce::Point<float> shift ((float) juce::roundToInt (onScreen.x) - onScreen.x,
                                    (float) juce::roundToInt (onScreen.y) - onScreen.y);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    // The shift is in device pixels, so it comes before the division by scale.
    g.drawImageTransformed (scaled, juce::AffineTransform::translation (shift).scaled (1.0f / scale));
}

void StillSky::visibilityChanged()
{
    if (isVisible())
        return;
    still = {};
    scaled = {};
    // Differs from channels 0 to 3, so their next paint reloads.
    shownChannel = -1;
}
} // namespace meridian::vesper
