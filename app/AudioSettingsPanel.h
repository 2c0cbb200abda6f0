#pragma once

#include "app/detail/JuceStandalone.h"

namespace meridian
{
/** The audio and MIDI settings dialog's content: the framework's device selector and, above
    it, the "Mute audio input" tick box bound to the holder's mute value. */
class AudioSettingsPanel : public juce::Component
{
public:
    AudioSettingsPanel (juce::AudioDeviceManager& deviceManager, int maxInputs, int maxOutputs, juce::Value& muteValue);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::AudioDeviceSelectorComponent deviceSelector;
    juce::Label muteLabel { "mute", "Feedback Loop:" };
    juce::ToggleButton muteButton { "Mute audio input" };
};
} // namespace meridian
