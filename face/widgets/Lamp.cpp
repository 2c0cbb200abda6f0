/*
 * Shows a level as a light that rises at once, holds its highest recent value and then fades. The
 * timer reads the source, works out the peak's decay and stores the result in shown, and paint
 * only draws that stored value. Decay follows the clock's reading rather than a count of ticks, so
 * a late tick does not stretch the fade.
 */
#include "face/widgets/Lamp.h"

#include <cmath>

namespace meridian::face
{
// The image is held by reference and must outlive the lamp. The fade is at least 1 ms because the
// decay divides by it.
Lamp::Lamp (const juce::Image& artImage, std::function<float()> source, double hold, double fade)
    : art (artImage), level (std::move (source)), holdMs (std::isfinite (hold) ? std::max (hold, 0.0) : 0.0),
      fadeMs (std::isfinite (fade) ? std::max (fade, 1.0) : 1.0)
{
    setInterceptsMouseClicks (false, false);
    startTimerHz (30);
}

Lamp::~Lamp()
{
    stopTimer();
}

void Lamp::timerCallback()
{
    const double now = clock ? clock() : juce::Time::getMillisecondCounterHiRes();
    float s = level ? level() : 0.0f;
    s = std::isnan (s) ? 0.0f : juce::jlimit (0.0f, 1.0f, s);

    double elapsed = 0.0;
    // A level equal to the peak restarts the hold too.
    if (s >= peak)
    {
        peak = s;
        peakTimeMs = now;
    }
    else
    {
        elapsed = now - peakTimeMs;
        if (elapsed > holdMs + fadeMs)
        {
            peak = s;
            peakTimeMs = now;
            elapsed = 0.0;
        }
    }
    // With a hold of 500, a fade of 1000 and a peak of 0.8, 1000 ms after the peak gives 0.8 * 0.5
    // = 0.4.
    float c = peak;
    if (elapsed > holdMs)
        c = peak * (float) std::max (0.0, 1.0 - (elapsed - holdMs) / fadeMs);

    const float next = std::max (c, s);
    // Without the zero test a last glow under 0.01 could stay lit.
    if (std::abs (next - shown) > 0.01f || ((next == 0.0f) != (shown == 0.0f)))
    {
        shown = next;
        ++repaints;
        repaint();
    }
}

void Lamp::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    if (! art.isValid())
    {
        const float d = dotSize;
        if (d <= 0.0f)
            return;
        const auto r = juce::Rectangle<float> (d, d).withCentre (bounds.getCentre());
        g.setColour (juce::Colour (0xff070709));
        g.fillEllipse (r);
        g.setColour (juce::Colours::white.withAlpha (0.16f));
        g.drawEllipse (r.withSizeKeepingCentre (std::max (d - 1.2f, 0.0f), std::max (d - 1.2f, 0.0f)), 0.9f);
        if (shown > 0.0f)
        {
            const float side = std::max (d - 0.24f * d, 0.0f);
            juce::Path light;
            light.addEllipse (r.withSizeKeepingCentre (side, side));
            const auto lit = colour.withAlpha (shown);
            juce::DropShadow (lit, std::max (juce::roundToInt (0.9f * d), 1), {}).drawForPath (g, light);
            g.setColour (lit);
            g.fillPath (light);
        }
        return;
    }
    if (shown > 0.0f)
    {
        g.setOpacity (shown);
        g.drawImage (art, bounds);
    }
}
} // namespace meridian::face
