#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <vector>
#include "resources/ParameterIds.h"

namespace meridian
{
class WorkspaceHistory;

/** What the preamp names need of the captured block: its device list, its selection and the
    named positions of the current device's knobs. Message thread. */
class PreampDeviceView
{
public:
    struct KnobRecord
    {
        juce::String name;
        int scaleSize = 0;          // above 0: a numbered scale, no named positions
        juce::StringArray positions;
    };

    virtual ~PreampDeviceView() = default;

    /** Index of the library entry `name` designates (display name first, then id), or -1. */
    virtual int indexOfDevice (const juce::String& name) const = 0;
    virtual juce::String missingDeviceName() const = 0;
    virtual void setMissingDeviceName (const juce::String& name) = 0;
    virtual int selectedIndex() const = 0;
    /** Sets the selected index without selecting anything. */
    virtual void setSelectedIndex (int index) = 0;
    virtual void select (int index) = 0;
    virtual juce::String currentDeviceName() const = 0;
    /** The display name of the current pack, or empty when none is loaded. */
    virtual juce::String currentPackName() const = 0;
    virtual bool isDeviceLoaded() const = 0;
    virtual std::vector<KnobRecord> knobRecords() const = 0;
};

/** Keeps the preamp's device and knob names beside their indices in the parameter tree, and
    after a wholesale replacement of the tree moves the indices back onto the named device and
    positions once the device is loaded. Message thread. */
class PreampChoices
{
public:
    static constexpr int knobCount = 6;
    static constexpr int watchTicks = 150;

    PreampChoices (juce::AudioProcessorValueTreeState& parameters, WorkspaceHistory& history, PreampDeviceView& device);

    /** One tick of the device watch, while it runs. */
    void watchPreampDevice();
    /** Writes the names when the device or a knob changed outside the watch. */
    void trackPreampChoices();
    /** Writes the device name and the knobs' position names; false when the block has not taken
        the chosen device yet. */
    bool storeDeviceChoice (bool removeFirst);
    void storeMeasurementPosition (int knob);
    juce::String measurementPositionName (int knob, float value) const;
    void setDeviceName (const juce::String& name);

    /** After a restore: starts the watch, tells the block about a missing device and takes the
        restored values as seen. */
    void resync();
    /** Marks the choices as recorded once (the end of construction). */
    void markTracked() noexcept { choicesTracked = true; }

    int remainingWatchTicks() const noexcept { return deviceWatchTicks; }
    /** The raw "preamp_device" value whose names were last written. */
    float recordedDeviceValue() const noexcept { return lastDeviceValue; }
    /** Takes a normalised "preamp_device" value as seen by the watch. */
    void setWatchedDeviceValue (float normalised) noexcept { watchedDeviceValue = normalised; }

private:
    static juce::String positionKey (int knob);
    juce::RangedAudioParameter* knob (int index) const;
    static float load (const std::atomic<float>* value) noexcept { return value != nullptr ? value->load() : 0.0f; }
    float rawDevice() const noexcept { return load (deviceValue); }
    float rawKnob (int index) const noexcept { return load (knobValues[static_cast<std::size_t> (index)]); }
    void clearMissingDevice();
    void markMissingDevice (const juce::String& name);
    int namedPosition (int knob, const juce::String& text, float& position) const;

    juce::AudioProcessorValueTreeState& parameters;
    WorkspaceHistory& history;
    PreampDeviceView& device;
    // The raw values, looked up once: the tree's parameters live as long as the tree.
    const std::atomic<float>* deviceValue = nullptr;
    std::array<const std::atomic<float>*, knobCount> knobValues {};

    int deviceWatchTicks = 0;
    bool choicesTracked = false;
    float lastDeviceValue = -1.0f;
    std::array<float, knobCount> lastMeasValues {};
    float watchedDeviceValue = -1.0f;
    std::array<float, knobCount> watchedMeasValues {};
};
} // namespace meridian
