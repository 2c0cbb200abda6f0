/*
 * Draws a cabinet filter key as a round button with a knee curve on top. sprite() runs the same
 * call operator into an image, so the picture and the live key share one drawing path.
 */
#include "vesper/FilterKeyPainter.h"

#include "face/text/FaceText.h"
#include "face/widgets/PushButton.h"
#include "face/widgets/RoundButtonLook.h"

namespace meridian::vesper
{
void FilterKeyPainter::operator() (juce::Graphics& g, juce::Rectangle<float> area, bool on, float glow) const
{
    face::drawRoundButton (g, area, on ? face::PushButton::litPress : 0.0f, glow);
    const auto side = area.getHeight();
    // The square is as wide as the key is high, so the curve keeps its shape on a wider key.
    const auto square = juce::Rectangle<float> (area.getCentreX() - side / 2.0f, area.getY() + (on ? onDrop : 0.0f), side, side);
    face::drawKneeCurve (g, highPass, juce::Colour (inkColour).withAlpha (inkAlpha), square);
}

juce::Image FilterKeyPainter::sprite (juce::Rectangle<float> keyBounds, bool on) const
{
    const auto width = juce::roundToInt (keyBounds.getWidth() * 2.0f), height = juce::roundToInt (keyBounds.getHeight() * 2.0f);
    // A key that rounds to less than one pixel gives a null image.
    if (width < 1 || height < 1)
        return {};
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    // The painter keeps working in key units: a 34 × 34 key fills 68 × 68 pixels.
    g.addTransform (juce::AffineTransform::scale (2.0f));
    (*this) (g, { keyBounds.getWidth(), keyBounds.getHeight() }, on, on ? 1.0f : 0.0f);
    return image;
}
} // namespace meridian::vesper
