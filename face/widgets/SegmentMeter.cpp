#include "face/widgets/SegmentMeter.h"

#include "resources/Palette.h"

#include <cmath>

namespace meridian::face
{
namespace
{
constexpr float silenceDb = -90.0f;
constexpr float fallPerTickDb = 1.3f;
constexpr float visibleChangeDb = 0.05f;
const juce::Colour red { 0xffff4646 };
} // namespace

SegmentMeter::SegmentMeter (std::function<float()> levelDb) : level (std::move (levelDb))
{
    setInterceptsMouseClicks (false, false);
    startTimerHz (30);
}

SegmentMeter::~SegmentMeter()
{
    stopTimer();
}

void SegmentMeter::timerCallback()
{
    float x = level ? level() : silenceDb;
    if (std::isnan (x))
        x = silenceDb;
    const float next = std::max (shownDb - fallPerTickDb, x);
    if (std::abs (next - shownDb) > visibleChangeDb)
    {
        shownDb = next;
        ++repaints;
        repaint();
    }
}

float SegmentMeter::fraction() const noexcept
{
    return juce::jlimit (0.0f, 1.0f, (shownDb + 60.0f) / 66.0f);
}

juce::Colour SegmentMeter::colourAt (float p) noexcept
{
    return p > 0.94f ? red : (p > 0.8f ? orange : violet);
}

bool SegmentMeter::isSegmentLit (int index) const noexcept
{
    return ((float) index - 0.5f) / (float) segmentCount <= fraction();
}

void SegmentMeter::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const float f = fraction();
    if (dotCount <= 0)
    {
        const float margin = bounds.getWidth() >= 36.0f ? 12.0f : bounds.getWidth() * 0.2f;
        const float h = std::max (bounds.getHeight() - 28.0f, 0.0f);
        const float width = std::max (bounds.getWidth() - 2.0f * margin, 0.0f);
        const float height = h / (float) segmentCount - 3.0f;
        if (height <= 0.0f || width <= 0.0f)
            return;
        for (int i = 1; i <= segmentCount; ++i)
        {
            const float y = bounds.getY() + 14.0f + h - (float) i * h / (float) segmentCount + 1.5f;
            const auto colour = colourAt (((float) i - 0.5f) / (float) segmentCount);
            g.setColour (isSegmentLit (i) ? colour : colour.withAlpha (0.1f));
            g.fillRoundedRectangle (bounds.getX() + margin, y, width, height, 1.5f);
        }
        return;
    }
    const int n = dotCount;
    const int glow = std::max (juce::roundToInt (dotSize * 0.6f), 1);
    for (int i = 0; i < n && f > (float) i / (float) n; ++i)
    {
        const auto colour = colourAt ((float) (i + 1) / (float) n);
        const auto centre = juce::Point<float> (bounds.getCentreX(), bounds.getBottom() - ((float) i + 0.5f) * bounds.getHeight() / (float) n);
        juce::Path dot;
        dot.addEllipse (juce::Rectangle<float> (dotSize, dotSize).withCentre (centre));
        juce::DropShadow (colour, glow, {}).drawForPath (g, dot);
        g.setColour (colour);
        g.fillPath (dot);
    }
}
} // namespace meridian::face
