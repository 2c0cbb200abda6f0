#pragma once

#include "face/panel/FaceLayout.h"
#include "face/widgets/Emblem.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace meridian::face
{
/** Where an edition puts every console control on the 1672 × 941 stage (stage units). A zero
    rectangle leaves its control at the stage origin with no size; a hole rectangle wins over
    its centre only when both its sides are above 0. */
struct ConsolePlaces
{
    juce::Rectangle<float> drive;
    RowSpec knobRow;
    float knobSize = 0.0f, knobLabelY = 0.0f;
    float knobLabelDrop = 5.0f, knobLabelSize = 16.0f;
    std::array<juce::Point<float>, 2> keys {}; // high-pass and low-pass key centres
    float keySize = 34.0f;
    float cabFilterWidth = 0.0f, cabFilterHeight = 0.0f; // not above 0: keySize
    RowSpec switchRow;
    float panelPadLeft = 0.0f, panelPadRight = 0.0f, panelHeight = 0.0f;
    float upperTextY = 0.0f, lowerTextY = 0.0f;
    float switchLabelWidth = 120.0f;
    bool staggerLabels = false, labelsOnButtons = false;
    std::vector<juce::StringArray> switchNames;
    juce::String missingSwitchNote;
    std::array<juce::Point<float>, 6> holes {}; // undo, redo, registers A … D
    float holeKeySize = 40.0f;
    std::array<juce::Rectangle<float>, 6> holeRects {};
    bool hasEffects = true;
    bool hasCabFilters = true;
    std::array<juce::Rectangle<float>, 3> sliders {};     // reverb mix, delay mix, cabinet
    std::array<juce::Rectangle<float>, 3> sliderNames {}; // REVERB, the DELAY row, the cabinet legend
    float sliderCapAngle = juce::MathConstants<float>::halfPi;
    float sliderCapLength = 0.0f, faderCapLength = 0.0f, faderCapSquash = 1.0f;
    juce::Rectangle<float> inMeter, inFader, outMeter, outFader;
    int meterDotCount = 0;
    float meterDotSize = 0.0f;
    float lampDot = 0.0f;
    juce::Rectangle<float> tuner;
    std::array<juce::Rectangle<float>, 4> lamps {}; // input clip, output clip, gate, limiter
    std::vector<float> emblemFace;                   // (x, y) pairs of the outline
    juce::Rectangle<float> emblemMark;
    juce::Rectangle<float> version, load, memory, preset;
    juce::Rectangle<float> gateDoor, limiterDoor;
    float gateDoorAngle = 0.0f, limiterDoorAngle = 0.0f; // radians about each door's centre
    bool doorWordsFit = false;
    juce::String limiterWord { "LIMITER" };
    float readingPx = 17.9609375f;
    bool readingsFit = false;
    juce::Colour readingColour, versionColour; // transparent: the ink's words colour
    bool presetTwoLines = false;
    bool tunerStrip = false;
    struct TunerDial
    {
        juce::Point<float> pivot;
        float reach = 0.0f, sweep = 0.0f;
        juce::Rectangle<float> window;
    } tunerDial;
    bool tunerOpensMenu = false;
};

/** A knob's art and its pointer ring, as fractions of the knob's side. */
struct KnobArt
{
    juce::Image image;
    float pointerInner = 0.0f, pointerOuter = 0.0f, pointerWidth = 0.0f;
};

/** The legends' colours and weight. */
struct ConsoleInk
{
    juce::Colour words { 0xffc9b8f5u };
    juce::Colour values { 0xffece9f6u };
    juce::Colour state { 0xffff8a3du };
    juce::Colour edge, shade;
    float leastAlpha = 0.0f;
    float weight = 0.0f;
};

/** An edition's art and colours for the console; a null image means there is none. */
struct ConsoleLook
{
    KnobArt driveKnob, toneKnob;
    juce::Image sliderCap, faderCap;
    std::array<juce::Image, 4> lamps; // input clip, output clip, gate, limiter
    juce::String mark;                // the product's picture as text (SVG)
    juce::String midiText;
    juce::String pictureNotice; // said on the face while nothing is missing: pictures it could not read
    juce::Colour handLight;
    ConsoleInk ink;
    juce::Colour emblemLamp;
    Emblem::LitStyle emblemGlow;
};
} // namespace meridian::face
