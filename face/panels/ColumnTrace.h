#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace meridian::face
{
/** A polyline whose x never falls, drawn as one antialiased vertical span per device-pixel
    column: the range the line covers in the column, widened by half the thickness above and
    below (a flat line is exactly the thickness; a steep one covers its rise). On the software
    renderer this costs a tenth of stroking the same path. Message thread; the point store
    grows to the largest trace once and is reused. */
class ColumnTrace
{
public:
    void clear() noexcept { points.clear(); }
    /** Appends a point; an x below the last one is taken as the last one's, and a point that
        is not finite is left out. */
    void add (float x, float y);
    [[nodiscard]] const std::vector<juce::Point<float>>& trace() const noexcept { return points; }

    void draw (juce::Graphics& g, juce::Colour colour, float thickness) const;

private:
    std::vector<juce::Point<float>> points;
};
} // namespace meridian::face
