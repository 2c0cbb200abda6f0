#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace meridian::face
{
/** A knob pointer's ring as fractions of the knob. */
struct PointerRing
{
    float inner = 0.0f, outer = 0.0f, width = 0.0f;
};

/** The ink the face's legends are drawn with. */
struct WebInk
{
    juce::Colour words { 0xffc9b8f5u }, values { 0xffece9f6u }, state { 0xffff8a3du }, edge, shade;
    float weight = 0.0f, leastAlpha = 0.0f;
};

/** The look fields the face description records. */
struct WebLook
{
    PointerRing drivePointer, tonePointer;
    juce::Colour handLight;
    WebInk ink;
};

// The value shapes of the face description. Reals are single precision widened to double.
juce::var rectJson (juce::Rectangle<float> r);
juce::var pointJson (juce::Point<float> p);
juce::var rectsJson (const std::vector<juce::Rectangle<float>>& rects);
juce::var pointsJson (const std::vector<juce::Point<float>>& points);
/** "#rrggbbaa" in lower-case hex. */
juce::var colourJson (juce::Colour colour);
juce::var ringJson (const PointerRing& ring);
/** {"param", "value"} and, when the tree holds a ranged parameter of that id, "min" and "max". */
juce::var paramJson (const juce::AudioProcessorValueTreeState& state, const juce::String& id, float value);

/** Seconds a spring of this stiffness and damping takes from 0 to 0.95, stepped at 1/60 s in
    single precision, stopping at 5 s. */
float springRiseSeconds (float stiffness, float damping);

/** The "look" member: pointer rings, ink, label sizes and the tuner's colours. */
juce::var lookJson (const WebLook& look);
/** The "boostLevel" member: the output boost's levels and its default in dB (3 without one). */
juce::var boostLevelJson (const juce::AudioProcessorValueTreeState& state);
} // namespace meridian::face
