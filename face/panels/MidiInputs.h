#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace meridian::face
{
/** The MIDI inputs the MIDI panel lists and switches. Message thread. */
class MidiInputs
{
public:
    virtual ~MidiInputs() = default;
    virtual juce::Array<juce::MidiDeviceInfo> available() = 0;
    virtual bool isEnabled (const juce::String& identifier) = 0;
    /** Switches an input and keeps the choice for the next start. */
    virtual void setEnabled (const juce::String& identifier, bool shouldBeEnabled) = 0;

    /** The stand-alone holder's inputs (`StandaloneHost::currentHolder`), or null outside the
        stand-alone application. */
    static std::unique_ptr<MidiInputs> ofStandaloneHolder();
};
} // namespace meridian::face
