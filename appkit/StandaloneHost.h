#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace quillmark::appkit
{
/** What an editor reaches of the stand-alone application's holder: its settings file, its MIDI
    inputs and the input picker that chooses which device inputs feed the processor. The holder
    implements it and names itself in `currentHolder` while it lives. Message thread. */
class StandaloneHost
{
public:
    virtual ~StandaloneHost() = default;

    /** The live holder: set at the end of its construction, cleared when its destruction starts;
        null outside the stand-alone application. */
    static StandaloneHost* currentHolder;

    /** The stand-alone settings file, or null when the holder has none. */
    virtual juce::PropertySet* standaloneSettings() = 0;

    /** Makes the process's input picker and plugs it in; nothing when one exists already. */
    virtual void installInputPicker() = 0;
    /** True when a picker runs and the device has inputs: the input menu then shows its list. */
    virtual bool picksInputs() = 0;
    /** The picker's choice, "IN 1", "IN 1 + IN 2" or "IN 1, IN 2"; empty when it picks nothing. */
    virtual juce::String inputLabel() = 0;
    /** Adds the live input list and its hint to a menu, after an "IN  " header when asked; false
        (and no list) when it picks nothing. */
    virtual bool addInputList (juce::PopupMenu& menu, bool withHeader) = 0;

    /** The system's MIDI inputs. */
    virtual juce::Array<juce::MidiDeviceInfo> midiInputs() = 0;
    virtual bool isMidiInputEnabled (const juce::String& identifier) = 0;
    /** Switches an input and keeps the device setup for the next start. */
    virtual void setMidiInputEnabled (const juce::String& identifier, bool shouldBeEnabled) = 0;
};
} // namespace quillmark::appkit
