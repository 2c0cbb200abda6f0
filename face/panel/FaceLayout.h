#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace meridian::face
{
/** A row the channel face spreads its knobs or switches over, in stage units. */
struct RowSpec
{
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    float pitch = 0.0f;    // distance between item centres at scale 1
    float itemSize = 0.0f; // an item's extent at scale 1
    float minScale = 1.0f;
    bool stretch = false;
    bool spread = false;
};

/** One console switch slot (2 … 7) given to a device switch, or a placeholder the face names. */
struct FaceSwitch
{
    int slot = 0;
    int param = -1;    // device switch index: "preamp_sel" + (param + 1); -1 none
    int onValue = -1;  // the value that lights the slot; -1 none
    int offValue = -1; // the value set when the slot is switched off; -1 when it cannot be
    juce::String name, label, caption;
    bool placeholder = false;

    bool operator== (const FaceSwitch&) const = default;
};

struct KnobPlace
{
    juce::Rectangle<float> knob, label;
    juce::String name;
    int index = 0;
    juce::String paramId;
    std::vector<float> curve; // empty or 40 points in 0 … 1

    bool operator== (const KnobPlace&) const = default;
};

struct SwitchPlace
{
    juce::Rectangle<float> bounds, label;
    juce::String text;
    bool active = true;
    bool labelOnButton = false;

    bool operator== (const SwitchPlace&) const = default;
};

struct SwitchCaption
{
    juce::Rectangle<float> bounds;
    juce::String text;

    bool operator== (const SwitchCaption&) const = default;
};

/** The channel face's finished geometry for one device; the face picture keeps a copy. */
struct FaceLayout
{
    std::vector<KnobPlace> knobPlaces;
    float knobScale = 1.0f;
    float knobLabelSize = 16.0f;
    std::vector<SwitchPlace> switchPlaces; // cabinet filters first, then the device switches
    int firstDeviceSwitch = 2;
    std::vector<SwitchCaption> captions;
    juce::Rectangle<float> panel;
    float switchScale = 1.0f;

    bool operator== (const FaceLayout&) const = default;
};
} // namespace meridian::face
