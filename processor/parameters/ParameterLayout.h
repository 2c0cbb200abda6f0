#pragma once

#include "processor/captures/DeviceCatalogue.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <optional>

namespace meridian
{
/** The per-edition inputs of the parameter layout. */
struct LayoutOptions
{
    std::optional<juce::String> defaultDeviceId;
    juce::String reverbType = "Plate";
    float reverbMix = 30.0f;
    float delayMix = 0.0f;
    int stereoMode = 0;
    bool delayOn = true;
    bool reverbOn = true;
    float compAmount = 0.5f;
    bool bassLpfOn = false;
    bool compOn = true;
    bool filterPresent = true;
    bool reverbPresent = false;
    bool compPresent = false;
    bool octavePresent = false;
    float band1Hz = 400.0f;
    float ampBlendWet = 1.0f;
    float outBoost = 3.0f;
    bool knobsFromDefaultDevice = false;
};

/** The defaults the device catalogue gives the preamp parameters. */
struct DeviceDefaults
{
    int device = 0;
    std::array<float, 6> knobs { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f };
    std::array<int, 2> selections { 0, 0 };
};

/** The device whose knob and selector positions are the layout's defaults. Known by name:
    saved states and the factory library name their devices, and its position in the list
    depends on which factory and user devices the library holds. */
inline constexpr const char* referenceDeviceName = "Soldano X88-IR Crunch";

/** Knob positions (normalised) and selector indices of one device's capture stage. */
DeviceDefaults deviceKnobDefaults (const CatalogueDevice& device);

/** Catalogue position of the default device and the knob and selector defaults. */
DeviceDefaults layoutDeviceDefaults (const DeviceCatalogue& catalogue, const LayoutOptions& options);

/** The 76 parameters every edition shares, in host order, with defaults from the options
    and the catalogue. The first form scans the product's device catalogue. */
juce::AudioProcessorValueTreeState::ParameterLayout buildParameterLayout (const juce::String& productKey,
                                                                          const LayoutOptions& options);
juce::AudioProcessorValueTreeState::ParameterLayout buildParameterLayout (const DeviceCatalogue& catalogue,
                                                                          const LayoutOptions& options);

/** The normalised value a reset gives a parameter (five ids have fixed reset values). */
float editionDefault (const juce::RangedAudioParameter& parameter, int defaultDevice);
} // namespace meridian
