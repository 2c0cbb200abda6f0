/*
 * Polls a level on a timer, smooths its fall and draws the result as a column lit from the bottom.
 * timerCallback() is the one writer of shownDb; fraction() maps it to 0..1 for both drawing
 * styles, and colourAt() picks colours by height in the column. Dots come from sprites that
 * paintDots() has prepareDots() refresh before drawing, while segments are drawn directly.
 */
#include "face/widgets/SegmentMeter.h"

#include "resources/Palette.h"

#include <cmath>
#include <limits>

namespace meridian::face
{
namespace
{
constexpr float silenceDb = -90.0f;
constexpr float topDb = 6.0f;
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
    // An infinite level would never fall again: it reads as the top of the scale.
    if (std::isnan (x) || x == -std::numeric_limits<float>::infinity())
        x = silenceDb;
    else if (x == std::numeric_limits<float>::infinity())
        x = topDb;
    // From -10 dB, a reading of -30 shows -11.3 on this tick, while a reading of -5 shows -5 at
    // once.
    const float next = std::max (shownDb - fallPerTickDb, x);
    // A smaller change leaves shownDb as it was, so a slow rise adds up against the old value
    // until it passes the threshold.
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
    // Of the 26 segments, judged at their middles, 1 to 21 are violet, 22 to 24 orange and the top
    // two red.
    return p > 0.94f ? red : (p > 0.8f ? orange : violet);
}

bool SegmentMeter::isSegmentLit (int index) const noexcept
{
    // A segment lights once the level reaches its middle: segment 1 needs 0.5 / 26 of the scale,
    // about -58.7 dB.
    return ((float) index - 0.5f) / (float) segmentCount <= fraction();
}

void SegmentMeter::paint (juce::Graphics& g)
{
    if (dotCount <= 0)
        paintSegments (g);
    else
        paintDots (g);
}

void SegmentMeter::paintSegments (juce::Graphics& g) const
{
    const auto bounds = getLocalBounds().toFloat();
    const float margin = bounds.getWidth() >= 36.0f ? 12.0f : bounds.getWidth() * 0.2f;
    const float h = std::max (bounds.getHeight() - 28.0f, 0.0f);
    const float width = std::max (bounds.getWidth() - 2.0f * margin, 0.0f);
    // Each segment gives up 3 units of its pitch as a gap. At a component height of 106 or less
    // nothing remains and no segment is drawn.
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
}

void SegmentMeter::paintDots (juce::Graphics& g)
{
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    prepareDots (pixelScale);
    const float f = fraction();
    const int n = (int) dotSprites.size();
    // A dot lights when the level passes its lower edge, not its middle: with 4 dots and f = 0.5,
    // dots 0 and 1 are drawn. Unlit dots are left out altogether.
    for (int i = 0; i < n && f > (float) i / (float) n; ++i)
    {
        const auto& dot = dotSprites[(size_t) i];
        if (dot.image.isValid())
            g.drawImageTransformed (dot.image, juce::AffineTransform::translation ((float) dot.topLeft.x, (float) dot.topLeft.y)
                                                   .scaled (1.0f / pixelScale));
    }
}

void SegmentMeter::prepareDots (float pixelScale)
{
    const DotKey key { dotCount, dotSize, pixelScale, getLocalBounds() };
    if (key == dotKey)
        return;
    // The key is stored before the size check, so an unusable size leaves null images that
    // paintDots() skips, with no new attempt until the key changes.
    dotKey = key;
    dotSprites.assign ((size_t) dotCount, {});
    if (dotSize <= 0.0f || pixelScale <= 0.0f)
        return;

    // A drop shadow of radius max(round(0.6 × dotSize), 1) under each dot, in device pixels.
    const auto bounds = getLocalBounds().toFloat();
    // With dotSize 6 at scale 2, 3.6 rounds to 4 and the radius becomes 8 device pixels.
    const int radius = std::max (juce::roundToInt ((float) std::max (juce::roundToInt (dotSize * 0.6f), 1) * pixelScale), 1);
    for (int i = 0; i < dotCount; ++i)
    {
        const auto colour = colourAt ((float) (i + 1) / (float) dotCount);
        const auto centre = juce::Point<float> (bounds.getCentreX(), bounds.getBottom() - ((float) i + 0.5f) * bounds.getHeight() / (float) dotCount);
        juce::Path dot;
        dot.addEllipse (juce::Rectangle<float> (dotSize * pixelScale, dotSize * pixelScale).withCentre (centre * pixelScale));
        // The margin leaves room for the blur, which would otherwise be cut off at the sprite's
        // edge.
        const auto area = dot.getBounds().getSmallestIntegerContainer().expanded (radius + 2);
        dot.applyTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()));
        juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
        {
            juce::Graphics sprite (image);
            juce::DropShadow (colour, radius, {}).drawForPath (sprite, dot);
            sprite.setColour (colour);
            sprite.fillPath (dot);
        }
        dotSprites[(size_t) i] = { image, area.getTopLeft() };
    }
}
} // namespace meridian::face
