/*
 * Collects points from left to right and paints them as vertical spans, one for each device-pixel
 * column. add() keeps x finite and never falling, and draw() relies on that to walk the columns in
 * one pass.
 */
#include "face/panels/ColumnTrace.h"

#include <algorithm>
#include <cmath>

namespace meridian::face
{
void ColumnTrace::add (float x, float y)
{
    if (! std::isfinite (x) || ! std::isfinite (y))
        return;
    // Keeps draw() moving rightwards: adding (5, 1) and then (3, 2) stores (5, 2).
    if (! points.empty())
        x = std::max (x, points.back().x);
    points.push_back ({ x, y });
}

void ColumnTrace::draw (juce::Graphics& g, juce::Colour colour, float thickness) const
{
    if (points.empty())
        return;
    const float scale = std::max (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const float column = 1.0f / scale, half = thickness / 2.0f;
    g.setColour (colour);

    const long first = std::lround (std::floor (points.front().x * scale));
    long current = first;
    float low = points.front().y, high = low;
    const auto emit = [&]
    {
        g.fillRect (juce::Rectangle<float> (static_cast<float> (current) * column, low - half, column, high - low + thickness));
    };
    const auto cover = [&] (float y)
    {
        low = std::min (low, y);
        high = std::max (high, y);
    };
    for (std::size_t i = 1; i < points.size(); ++i)
    {
        const auto a = points[i - 1], b = points[i];
        const float run = b.x - a.x;
        const long last = std::lround (std::floor (b.x * scale));
        // Each column the segment crosses takes the y where the segment enters and leaves it.
        while (current < last)
        {
            const float edge = static_cast<float> (current + 1) * column;
            // From (0, 0) to (4, 8) at scale 1, the first edge gives y = 2, so column 0 covers 0
            // to 2. The next column starts again from 2, which leaves no gap between spans.
            const float y = run > 0.0f ? a.y + (b.y - a.y) * std::clamp ((edge - a.x) / run, 0.0f, 1.0f) : b.y;
            cover (y);
            emit();
            ++current;
            low = high = y;
        }
        cover (b.y);
    }
    // A trace ending on a column's left edge stops there, as a butt-ended stroke would.
    if (current == first || points.back().x * scale > static_cast<float> (current))
        emit();
}
} // namespace meridian::face
