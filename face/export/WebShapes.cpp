/*
 * Turns geometry, colours, parameters and look settings into juce::var trees ready to be written
 * as JSON. Small builders make the leaf shapes, and lookJson and the list builders nest their
 * results. Floats pass through real, so a number keeps its single-precision value when widened to
 * double. Nothing is kept between calls; the two functions that take the parameter tree only look
 * parameters up in it. springRiseSeconds stands apart as a plain simulation that returns a time.
 */
#include "face/export/WebShapes.h"

#include "resources/Palette.h"
#include "resources/ParameterIds.h"

#include <cmath>

namespace meridian::face
{
namespace
{
// The widening is exact, so 0.9f is recorded as about 0.89999998, not as 0.9. A reader that
// narrows it to float gets the same bits back.
juce::var real (float value) { return static_cast<double> (value); }

// The Ptr holds the object while it is filled. Returning o.get() makes a var that takes its own
// reference before the Ptr lets go, so the object outlives the builder.
juce::DynamicObject::Ptr object() { return new juce::DynamicObject(); }
} // namespace

juce::var rectJson (juce::Rectangle<float> r)
{
    auto o = object();
    o->setProperty ("x", real (r.getX()));
    o->setProperty ("y", real (r.getY()));
    o->setProperty ("w", real (r.getWidth()));
    o->setProperty ("h", real (r.getHeight()));
    return o.get();
}

juce::var pointJson (juce::Point<float> p)
{
    auto o = object();
    o->setProperty ("x", real (p.x));
    o->setProperty ("y", real (p.y));
    return o.get();
}

juce::var rectsJson (const std::vector<juce::Rectangle<float>>& rects)
{
    // An empty vector gives an empty array rather than a void var, so readers can always iterate
    // the result. Order and duplicates are kept.
    juce::Array<juce::var> list;
    for (const auto& r : rects)
        list.add (rectJson (r));
    return list;
}

juce::var pointsJson (const std::vector<juce::Point<float>>& points)
{
    juce::Array<juce::var> list;
    for (const auto& p : points)
        list.add (pointJson (p));
    return list;
}

juce::var colourJson (juce::Colour colour)
{
    // Padding keeps each channel at two digits: byte 10 is "a" in hex and becomes "0a". Without it
    // the string's length would vary and the channels could not be told apart.
    const auto hex = [] (juce::uint8 byte) { return juce::String::toHexString ((int) byte).paddedLeft ('0', 2); };
    // Alpha goes last, unlike in juce::Colour's 0xAARRGGBB constants: 0x80ff0a00 becomes
    // "#ff0a0080".
    return "#" + hex (colour.getRed()) + hex (colour.getGreen()) + hex (colour.getBlue()) + hex (colour.getAlpha());
}

juce::var ringJson (const PointerRing& ring)
{
    auto o = object();
    o->setProperty ("inner", real (ring.inner));
    o->setProperty ("outer", real (ring.outer));
    o->setProperty ("width", real (ring.width));
    return o.get();
}

juce::var paramJson (const juce::AudioProcessorValueTreeState& state, const juce::String& id, float value)
{
    auto o = object();
    o->setProperty ("param", id);
    // The value is the caller's, not the parameter's current one, and it is not clamped to the
    // range added below.
    o->setProperty ("value", real (value));
    // An unknown id gives a null pointer, which the cast passes on, so the record simply goes
    // without its limits.
    if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (state.getParameter (id)))
    {
        const auto& range = ranged->getNormalisableRange();
        o->setProperty ("min", real (range.start));
        o->setProperty ("max", real (range.end));
    }
    return o.get();
}

// Each step updates the velocity first and then moves by the new velocity; swapping the two lines
// changes the result. With stiffness 900 and damping 60 the remaining distance shrinks by a
// quarter per step (x is 0.25, then 0.4375), so 0.95 is passed on step 11 and the result is about
// 0.183 s.
float springRiseSeconds (float stiffness, float damping)
{
    const float h = 1.0f / 60.0f;
    float x = 0.0f, v = 0.0f, t = 0.0f;
    do
    {
        v += h * (stiffness * (1.0f - x) - damping * v);
        x += h * v;
        if (std::abs (v) < 0.001f && std::abs (1.0f - x) < 0.0001f)
        {
            x = 1.0f;
            v = 0.0f;
        }
        t += h;
    } while (x < 0.95f && t < 5.0f);
    return t;
}

// Only the rings, the hand light and the ink come from the argument. The rest are constants and
// palette colours, the same for every look.
juce::var lookJson (const WebLook& look)
{
    auto inkObject = object();
    inkObject->setProperty ("words", colourJson (look.ink.words));
    inkObject->setProperty ("values", colourJson (look.ink.values));
    inkObject->setProperty ("state", colourJson (look.ink.state));
    inkObject->setProperty ("edge", colourJson (look.ink.edge));
    inkObject->setProperty ("shade", colourJson (look.ink.shade));
    inkObject->setProperty ("weight", real (look.ink.weight));
    inkObject->setProperty ("leastAlpha", real (look.ink.leastAlpha));
    inkObject->setProperty ("edgeDrop", 1.0);

    auto px = object();
    // The first three sizes are exact binary fractions, so they need no real(). px13 equals
    // NameTag::fontHeight, and px16 is the next float above 26.125.
    px->setProperty ("px11", 17.9609375);
    px->setProperty ("px13", 21.2265625);
    px->setProperty ("px15", 24.4921875);
    px->setProperty ("px16", real (26.125001907348633f));

    auto tuner = object();
    tuner->setProperty ("off", colourJson (violet));
    tuner->setProperty ("on", colourJson (orange));
    tuner->setProperty ("note", colourJson (ink));
    tuner->setProperty ("inTune", colourJson (inTuneGreen));
    tuner->setProperty ("idle", colourJson (withAlphaByte (lavender, 0.35f)));
    tuner->setProperty ("quiet", colourJson (withAlphaByte (lavender, 0.8f)));
    tuner->setProperty ("numbers", colourJson (withAlphaByte (lavender, 0.6f)));
    tuner->setProperty ("tick", colourJson (violet));
    tuner->setProperty ("centreTick", colourJson (orange));
    tuner->setProperty ("majorTickAlpha", real (0.9f));
    tuner->setProperty ("minorTickAlpha", real (0.4f));
    tuner->setProperty ("needleWarmsToOrangeByCents", 25.0);

    auto o = object();
    o->setProperty ("drivePointer", ringJson (look.drivePointer));
    o->setProperty ("tonePointer", ringJson (look.tonePointer));
    o->setProperty ("pointerColour", colourJson (juce::Colour (0xffd9c8ffu)));
    o->setProperty ("pointerGlow", colourJson (violet));
    o->setProperty ("handLight", colourJson (look.handLight));
    o->setProperty ("ink", inkObject.get());
    o->setProperty ("labelLilac", colourJson (lilac));
    o->setProperty ("labelPx", px.get());
    o->setProperty ("keyTracking", real (0.04f));
    o->setProperty ("tuner", tuner.get());
    return o.get();
}

juce::var boostLevelJson (const juce::AudioProcessorValueTreeState& state)
{
    auto o = object();
    o->setProperty ("param", ids::outBoost);
    o->setProperty ("levels", juce::Array<juce::var> { -3, 0, 3, 6, 9 });
    // Used when the tree has no ranged parameter of this id.
    auto fallback = 3.0;
    if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (state.getParameter (ids::outBoost)))
        fallback = ranged->convertFrom0to1 (ranged->getDefaultValue());
    o->setProperty ("default", fallback);
    return o.get();
}
} // namespace meridian::face
