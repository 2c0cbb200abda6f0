#pragma once

#include "app/detail/JuceStandalone.h"

namespace meridian
{
/** The framework's stand-alone holder with three additions: an input picker that chooses
    which device inputs feed the processor, the buffer of picked channels, and a pointer to
    the live holder. Its audio callbacks run on the device's thread. */
class StandaloneHolder : public juce::StandalonePluginHolder
{
public:
    /** Chooses the processor's inputs from the device's active inputs. */
    class InputPicker
    {
    public:
        virtual ~InputPicker() {}
        /** The device is starting; the picked buffer is already sized for it. */
        virtual void aboutToStart (juce::AudioIODevice& device) = 0;
        /** Fills every picked channel for `numSamples` samples from the device inputs. */
        virtual void route (const float* const* deviceInputs, int numDeviceInputs, float* const* picked,
                            int numPicked, int numSamples) = 0;
    };

    explicit StandaloneHolder (juce::PropertySet* settingsToUse);
    ~StandaloneHolder() override;

    /** Installs (or removes, with null) the picker while holding the audio callback lock. */
    void setInputPicker (InputPicker* picker);

    /** The live holder: set at the end of construction, cleared when destruction starts. */
    static StandaloneHolder* currentHolder;

private:
    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels,
                                           int numSamples, const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

    InputPicker* inputPicker = nullptr;
    juce::AudioBuffer<float> pickedInput;
};
} // namespace meridian
