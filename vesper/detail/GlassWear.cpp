/*
 * Paints a glass plate with scratches and pits computed from its rectangle, wear and colours. Each
 * paint builds the marks again from a seed taken from the plate, so no marks are stored between
 * paints. The marks are drawn over the plate's gradients, clipped to its outline, and the rim goes
 * on last.
 */
#include "vesper/detail/GlassWear.h"

#include "vesper/detail/WearRandom.h"

#include <cmath>

namespace meridian::vesper::detail
{
namespace
{
const juce::Colour plateRim { 0xff4a4757u };
constexpr float twoPi = 6.2831853f;

// Every draw advances the sequence shared by all marks, so adding, removing or reordering one
// changes all that follow. Separate statements keep the order fixed, which function arguments
// would not.
Scratch nextScratch (WearRandom& random, juce::Rectangle<float> plate, float wear, juce::Colour light, juce::Colour dark)
{
    const float x = plate.getX(), y = plate.getY(), w = plate.getWidth(), h = plate.getHeight();
    // Three in four scratches lean around -0.35 radians and the rest around 1.1, each varied by up
    // to 0.25.
    const float base = random.nextFloat() < 0.75f ? -0.35f : 1.1f;
    const float angle = base + (random.nextFloat() - 0.5f) * 0.5f;
    // Multiplying two draws favours short scratches. A plate 100 wide gets lengths from 4 to 22.
    const float longest = random.nextFloat() * 0.18f;
    const float length = (random.nextFloat() * longest + 0.04f) * w;
    const float startX = x + random.nextFloat() * w;
    const float startY = y + random.nextFloat() * h;
    const juce::Point<float> start { startX, startY };
    const juce::Point<float> end { startX + length * std::cos (angle), startY + length * std::sin (angle) };
    // The control point moves at right angles to the scratch by at most 3% of its length, to
    // either side.
    const float bow = (random.nextFloat() - 0.5f) * 0.06f * length;
    const auto middle = (start + end) * 0.5f;
    const juce::Point<float> control { middle.x - bow * std::sin (angle), middle.y + bow * std::cos (angle) };

    Scratch scratch { start, control, end, {}, 0.0f };
    const bool bright = random.nextFloat() < 0.7f;
    const float shade = random.nextFloat();
    scratch.colour = bright ? light.withAlpha (wear * (0.09f + 0.11f * shade)) : dark.withAlpha (wear * (0.12f + 0.12f * shade));
    scratch.width = 0.3f + 0.4f * random.nextFloat();
    return scratch;
}

Pit nextPit (WearRandom& random, juce::Rectangle<float> plate)
{
    Pit pit;
    const float u = random.nextFloat();
    const float v = random.nextFloat();
    pit.centre = { plate.getX() + u * plate.getWidth(), plate.getY() + v * plate.getHeight() };
    // One direction serves all ticks of a pit, so they run parallel; only their starts and lengths
    // differ.
    const float direction = twoPi * random.nextFloat();
    const int ticks = random.nextInt (4) + 4;
    for (int i = 0; i < ticks; ++i)
    {
        const float p = random.nextFloat();
        const float q = random.nextFloat();
        const float t = random.nextFloat();
        const juce::Point<float> from { pit.centre.x + (p - 0.5f) * 3.0f, pit.centre.y + (q - 0.5f) * 3.0f };
        const float reach = 1.5f + 2.5f * t;
        pit.ticks.emplace_back (from, from + juce::Point<float> { reach * std::cos (direction), reach * std::sin (direction) });
    }
    return pit;
}
} // namespace

int64_t wearSeed (juce::Rectangle<float> plate)
{
    // A plate at 10, 20 with width 100 gives 3100 + 1310 + 158380 = 162790. Height plays no part.
    // A value that is not finite becomes 0, since it has no integer form to convert to.
    const float seed = 31.0f * plate.getWidth() + (131.0f * plate.getX() + 7919.0f * plate.getY());
    return std::isfinite (seed) ? (int64_t) seed : 0;
}

GlassWear makeGlassWear (juce::Rectangle<float> plate, float wear, juce::Colour top, juce::Colour bottom)
{
    GlassWear marks;
    // At full wear there is one scratch per 220 square units: a 220 by 100 plate at wear 0.5 gets
    // 50 scratches and 6 pits.
    const float amount = plate.getWidth() * plate.getHeight() * wear / 220.0f;
    // An empty plate, zero or negative wear and values that are not finite all return no marks.
    if (! std::isfinite (amount) || ! (amount > 0.0f) || ! plate.isFinite())
        return marks;
    // The cap is applied before rounding, so a huge plate can neither overflow the int nor ask for
    // endless strokes.
    const int count = juce::roundToInt (std::min (amount, 100000.0f));
    const auto light = top.brighter (0.9f);
    const auto dark = bottom.darker (0.6f);
    marks.pitColour = light.withAlpha (0.1f * wear);

    WearRandom random (wearSeed (plate));
    marks.scratches.reserve ((size_t) count);
    // The scratches use the sequence before the pits do, so a change in wear that alters their
    // count also moves the pits.
    for (int i = 0; i < count; ++i)
        marks.scratches.push_back (nextScratch (random, plate, wear, light, dark));
    if (count >= 8)
        for (int i = 0; i < count / 8; ++i)
            marks.pits.push_back (nextPit (random, plate));
    return marks;
}

void drawGlassWear (juce::Graphics& g, const GlassWear& marks)
{
    for (const auto& scratch : marks.scratches)
    {
        juce::Path curve;
        curve.startNewSubPath (scratch.start);
        curve.quadraticTo (scratch.control, scratch.end);
        g.setColour (scratch.colour);
        g.strokePath (curve, juce::PathStrokeType (scratch.width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    g.setColour (marks.pitColour);
    for (const auto& pit : marks.pits)
        for (const auto& tick : pit.ticks)
            g.drawLine (tick, 0.4f);
}

void paintWornPlate (juce::Graphics& g, const juce::Path& outline, const GlassStyle& style)
{
    const auto b = outline.getBounds();
    g.setGradientFill (juce::ColourGradient (style.top, b.getCentreX(), b.getY(), style.bottom, b.getCentreX(), b.getBottom(), false));
    g.fillPath (outline);
    // A faint sheen fades from the top left corner of the bounds to nothing at the centre, and
    // stays clear beyond it.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.05f), b.getX(), b.getY(),
                                             juce::Colours::white.withAlpha (0.0f), b.getCentreX(), b.getCentreY(), false));
    g.fillPath (outline);

    {
        // The clip cuts off scratches that run past the plate. It must end before the rim, whose
        // stroke lies half outside the outline.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (outline);
        drawGlassWear (g, makeGlassWear (b, style.wear, style.top, style.bottom));
    }

    g.setColour (plateRim.withAlpha (0.8f));
    g.strokePath (outline, juce::PathStrokeType (1.2f));
}
} // namespace meridian::vesper::detail
