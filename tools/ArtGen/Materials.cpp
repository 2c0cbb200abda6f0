/*
 * Paints the metal, wells, screws and shadows from which larger pictures are composed. The grain
 * works directly on an image's pixels, while the other pieces layer gradients, paths and shadows
 * through a Graphics context. They keep no state between calls, and the one source of randomness
 * is seeded by the caller, so equal arguments give equal results. Within a piece the order of
 * layers matters, since later fills cover the parts of earlier ones that should not show.
 */
#include "Materials.h"

#include <random>

namespace meridian::artgen::materials
{
// Needs an image with 32-bit premultiplied ARGB pixels, because lines are read as whole words with
// alpha in the top byte. Parts of the area outside the image are ignored.
void addGrain (juce::Image& image, juce::Rectangle<int> area, uint32_t seed, float strength)
{
    area = area.getIntersection (image.getBounds());
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> speckle (-1.0f, 1.0f);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    float brush = 0.0f;
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        auto* line = reinterpret_cast<uint32_t*> (pixels.getLinePointer (y));
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            // A running average that keeps 97% of its last value, so neighbours in a row get
            // similar shades. It carries over from one row's end to the next row's start.
            brush = brush * 0.97f + speckle (random) * 0.03f; // streaks along x
            // The averaged noise is weak, so it is scaled up by 6 to stand out beside the raw
            // speckle.
            const float delta = (speckle (random) * 0.55f + brush * 6.0f) * strength;
            const uint32_t p = line[x];
            const int a = (int) (p >> 24);
            // Skipped only after both random draws, so a clear pixel does not shift the pattern of
            // those that follow.
            if (a == 0)
                continue;
            // Premultiplied colour may not exceed alpha: with a = 128, c = 120 and delta = 0.1 the
            // sum is 133 and is held at 128.
            auto shift = [&] (int c) { return (uint32_t) juce::jlimit (0, a, c + juce::roundToInt (delta * (float) a)); };
            line[x] = (p & 0xff000000u) | (shift ((int) ((p >> 16) & 0xff)) << 16) | (shift ((int) ((p >> 8) & 0xff)) << 8)
                      | shift ((int) (p & 0xff));
        }
    }
}

void raisedPlate (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour top, juce::Colour bottom)
{
    juce::Path shape;
    shape.addRoundedRectangle (area, corner);
    juce::DropShadow (juce::Colours::black.withAlpha (0.55f), 14, { 0, 5 }).drawForPath (g, shape);
    g.setGradientFill (juce::ColourGradient (top, area.getX(), area.getY(), bottom, area.getX(), area.getBottom(), false));
    g.fillPath (shape);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.22f), area.getX(), area.getY(),
                                             juce::Colours::black.withAlpha (0.45f), area.getX(), area.getBottom(), false));
    g.strokePath (shape, juce::PathStrokeType (1.6f));
    juce::Path inner;
    // The inner corner is held at zero, so a plate with a corner under 2 gets a square inner line.
    inner.addRoundedRectangle (area.reduced (2.5f), std::max (0.0f, corner - 2.0f));
    g.setColour (juce::Colours::black.withAlpha (0.25f));
    g.strokePath (inner, juce::PathStrokeType (0.8f));
}

void sunkenWell (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour inside)
{
    juce::Path shape;
    shape.addRoundedRectangle (area, corner);
    // The lit lip below and the shadowed lip above read as depth.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.7f), area.getX(), area.getY() - 3.0f,
                                             juce::Colours::white.withAlpha (0.16f), area.getX(), area.getBottom() + 3.0f, false));
    // The lip is filled whole, then the well is painted over its middle, leaving a ring 3 wide.
    juce::Path lip;
    lip.addRoundedRectangle (area.expanded (3.0f), corner + 3.0f);
    g.fillPath (lip);
    g.setColour (inside);
    g.fillPath (shape);
    // The clip keeps the shading inside the rounded shape, and the saved state gives the caller
    // its own clip back on return.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (shape);
    // The casting strip lies just above the well, outside the clip, so only its blurred shadow
    // falls inside.
    juce::DropShadow (juce::Colours::black.withAlpha (0.9f), 12, { 0, 4 }).drawForRectangle (
        g, area.withHeight (6.0f).translated (0.0f, -6.0f).getSmallestIntegerContainer());
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.45f), area.getX(), area.getY(),
                                             juce::Colours::transparentBlack, area.getX(), area.getY() + 18.0f, false));
    g.fillRect (area);
}

void screw (juce::Graphics& g, juce::Point<float> centre, float radius, float angle)
{
    const auto disc = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillEllipse (disc.expanded (1.6f).translated (0.0f, 1.0f));
    juce::ColourGradient metal (juce::Colour (0xffd9d6e2u), centre.x - radius * 0.5f, centre.y - radius * 0.6f,
                                juce::Colour (0xff3a3744u), centre.x + radius, centre.y + radius, true);
    metal.addColour (0.45, juce::Colour (0xff8a8698u));
    g.setGradientFill (metal);
    g.fillEllipse (disc);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (disc, 0.8f);
    juce::Path cross;
    // The slot's half width never drops below 0.7, so small screws keep a visible cross: radius
    // 4.2 would give 0.55 and gets 0.7.
    const float arm = radius * 0.62f, half = std::max (0.7f, radius * 0.13f);
    cross.addRectangle (-arm, -half, arm * 2.0f, half * 2.0f);
    cross.addRectangle (-half, -arm, half * 2.0f, arm * 2.0f);
    // The cross is built around the origin, so it must be turned (in radians) before it is moved;
    // the other order would swing it away from the head.
    cross.applyTransform (juce::AffineTransform::rotation (angle).translated (centre));
    g.setColour (juce::Colour (0xff1a1820u));
    g.fillPath (cross);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.strokePath (cross, juce::PathStrokeType (0.5f), juce::AffineTransform::translation (0.4f, 0.6f));
}

void roundShadow (juce::Graphics& g, juce::Point<float> centre, float radius, float spread, float alpha)
{
    juce::ColourGradient shade (juce::Colours::black.withAlpha (alpha), centre.x, centre.y,
                                juce::Colours::transparentBlack, centre.x + radius + spread, centre.y, true);
    // Holds full darkness out to the part's edge, then fades: radius 30 and spread 10 put this
    // stop at 0.75. Draw the part afterwards to cover the dark core. Radius plus spread must be
    // above zero.
    shade.addColour (radius / (radius + spread), juce::Colours::black.withAlpha (alpha));
    g.setGradientFill (shade);
    g.fillEllipse (juce::Rectangle<float> (2.0f * (radius + spread), 2.0f * (radius + spread)).withCentre (centre));
}
} // namespace meridian::artgen::materials
