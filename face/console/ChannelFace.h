#pragma once

#include "capture/devices/PackRecords.h"
#include "face/panel/FaceLayout.h"
#include "processor/channels/Channels.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace meridian::face
{
/** Centres of a row's items (fewer than asked when the row cannot hold them at its smallest
    scale) and the scale they came out at. */
struct RowLayout
{
    std::vector<juce::Point<float>> centres;
    float scale = 1.0f;
};

/** One switch of a device as the face sees it: its parameter index (0 → "preamp_sel1"), its name
    and its value names in order; a hidden switch gets no slot. */
struct DeviceSwitch
{
    int param = 0;
    juce::String name;
    juce::StringArray values;
    bool hidden = false;
};

/** One equaliser section of a tone knob's description: shape 0 low shelf, 1 bell, 2 high shelf,
    3 tilt; a second gain replaces the first when its magnitude exceeds 1e-6. */
struct ToneBand
{
    int shape = 1;
    double hz = 0.0;
    double q = 0.0;
    double gainDb = 0.0;
    double secondGainDb = 0.0;
    double tilt = 0.0;
};

/** What a tone knob's curve is drawn from: its own bands, or else the last measured step (its
    bands, or its sweep in dB spaced logarithmically from lowHz to highHz). */
struct ToneKnobDescription
{
    struct Step
    {
        std::vector<ToneBand> bands;
        std::vector<double> sweepDb;
    };
    std::vector<ToneBand> bands;
    std::vector<Step> steps;
    double lowHz = 0.0;
    double highHz = 0.0;
};

/** The place-set fields the channel face reads (the console copies them from its places). */
struct ChannelFacePlaces
{
    RowSpec knobRow;
    float knobSize = 0.0f, knobLabelY = 0.0f, knobLabelDrop = 5.0f, knobLabelSize = 16.0f;
    RowSpec switchRow;
    float keySize = 34.0f;
    std::array<juce::Point<float>, 2> keys {};
    float cabFilterWidth = 0.0f, cabFilterHeight = 0.0f;
    float panelPadLeft = 0.0f, panelPadRight = 0.0f, panelHeight = 0.0f;
    float upperTextY = 0.0f, lowerTextY = 0.0f;
    float switchLabelWidth = 120.0f;
    bool staggerLabels = false, labelsOnButtons = false;
    std::vector<juce::StringArray> switchNames;
    bool hasCabFilters = true;
};

/** One device as the channel face lays it out. */
struct FaceDevice
{
    juce::StringArray knobNames;                    // at most six, trimmed
    juce::StringArray knobParamIds;                 // one per name
    std::vector<ToneKnobDescription> knobCurves;    // per knob; missing or empty → no curve
    std::vector<DeviceSwitch> switches;
};

RowLayout layoutRow (const RowSpec& row, int count);

/** Slots 2 … 7 for a device's switches: by the face's names for this device index when the face
    names them, else automatically. */
std::vector<FaceSwitch> faceSwitches (const std::vector<DeviceSwitch>& switches,
                                      const std::vector<juce::StringArray>& switchNames, int deviceIndex);

FaceLayout faceLayout (const ChannelFacePlaces& places, const FaceDevice& device,
                       const std::vector<FaceSwitch>& assignment);

/** The 40-point tone curve from 30 Hz to 16 kHz, normalised to 0 … 1 (flat 0.5 under 0.1 dB of
    range); empty when the description has neither bands nor steps. */
std::vector<float> toneCurve (const ToneKnobDescription& description);

/** The face's view of a device's selectors; a forced selector is hidden. */
std::vector<DeviceSwitch> deviceSwitchesOf (const std::vector<channels::Channels::Selector>& selectors);

/** A rig tone control as a curve description: its swept sections are the bands (the range's far
    end as the second gain, the pivot as the tilt factor), its captured positions the steps. */
ToneKnobDescription toneDescriptionOf (const device::Tone& tone);

/** The magnitude in dB of one band at `hz`; 0 for an unknown shape or a degenerate band. */
double bandMagnitudeDb (const ToneBand& band, double hz);
} // namespace meridian::face
