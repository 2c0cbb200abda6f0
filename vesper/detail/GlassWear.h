#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace meridian::vesper::detail
{
/** The colours of a worn glass plate and of the mark engraved into it. */
struct GlassStyle
{
    juce::Colour top, bottom;
    float wear = 1.0f;
    juce::Colour engravingTop, engravingBottom;
    float shadowAlpha = 0.9f;
    juce::Colour highlight;
    float highlightAlpha = 0.4f;
};

struct Scratch
{
    juce::Point<float> start, control, end; // a quadratic curve
    juce::Colour colour;
    float width = 0.0f;
};

/** A pit: a few short ticks from around one centre, all along one direction. */
struct Pit
{
    juce::Point<float> centre;
    std::vector<juce::Line<float>> ticks;
};

/** Everything the wear texture draws on a plate, drawn from a generator seeded by the plate's
    bounds alone, so it comes out the same at every scale and on every run. */
struct GlassWear
{
    std::vector<Scratch> scratches;
    std::vector<Pit> pits;
    juce::Colour pitColour;
};

/** trunc (31 w + (131 x + 7919 y)) in single precision. */
int64_t wearSeed (juce::Rectangle<float> plate);

/** round (w · h · wear / 220) scratches and, from eight scratches on, one pit per eight. A
    non-finite or empty plate, or wear of zero or less, gives no marks. */
GlassWear makeGlassWear (juce::Rectangle<float> plate, float wear, juce::Colour top, juce::Colour bottom);

/** Strokes the marks (the caller clips to the plate). */
void drawGlassWear (juce::Graphics& g, const GlassWear& marks);

/** The plate: its gradient, a sheen from the upper left, the wear clipped to the outline and the
    outline stroked. */
void paintWornPlate (juce::Graphics& g, const juce::Path& outline, const GlassStyle& style);
} // namespace meridian::vesper::detail
