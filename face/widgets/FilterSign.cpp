/*
 * Draws a push key's cap and the filter curve that goes over it, plotting the curve from a
 * computed response and not from stored points.
 */
#include "face/widgets/FilterSign.h"

#include "face/widgets/RoundButtonLook.h"

#include <algorithm>
#include <cmath>

namespace meridian::face
{
namespace
{
constexpr int signPoints = 48;
constexpr float floorDb = -24.0f;

// A second-order Butterworth high-pass in dB at w octaves-worth of the corner (w = f / fc).
float highPassDb (float w)
{
    const float w2 = w * w;
    const float magnitude = w2 / std::sqrt ((1.0f - w2) * (1.0f - w2) + 2.0f * w2);
    // The lower bound keeps log10 away from zero, stopping at -120 dB.
    return 20.0f * std::log10 (std::max (magnitude, 1.0e-6f));
}
} // namespace

void drawPushKey (juce::Graphics& g, juce::Rectangle<float> area, bool on, float glow)
{
    drawRoundButton (g, area, on ? 1.0f : 0.0f, glow);
}

void drawFilterSign (juce::Graphics& g, bool highPass, juce::Colour colour, juce::Point<float> topLeft, float size)
{
    if (! (size > 0.0f))
        return;
    // The sign keeps to the square's middle third, over the cap.
    const juce::Rectangle<float> box { topLeft.x + 0.34f * size, topLeft.y + 0.41f * size, 0.32f * size, 0.18f * size };
    juce::Path curve;
    for (int i = 0; i < signPoints; ++i)
    {
        const float t = (float) i / (float) (signPoints - 1);
        // Sweeps from 1/8 of the corner to 4 times it, evenly in octaves; the corner itself falls
        // at t = 0.6.
        const float w = std::pow (2.0f, juce::jmap (t, -3.0f, 2.0f));
        // Maps 0 dB to the top and floorDb to the bottom: at the corner, -3 dB gives 1 - 3/24 =
        // 0.875.
        const float level = juce::jlimit (0.0f, 1.0f, 1.0f - highPassDb (w) / floorDb);
        // Running x backwards turns the same response into the low-pass shape.
        const float x = box.getX() + (highPass ? t : 1.0f - t) * box.getWidth();
        const float y = box.getBottom() - level * box.getHeight();
        if (i == 0)
            curve.startNewSubPath (x, y);
        else
            curve.lineTo (x, y);
    }
    g.setColour (colour);
    g.strokePath (curve, juce::PathStrokeType (std::max (0.045f * size, 1.0f), juce::PathStrokeType::curved,
                                               juce::PathStrokeType::rounded));
}
} // namespace meridian::face
