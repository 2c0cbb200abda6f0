#pragma once

#include "appkit/StandaloneHost.h"

#include <map>

namespace vesper::test
{
/** A stand-alone host made of plain values, the live holder while it exists (the one before it
    comes back afterwards). Its "picker" lists `inputs` under `label` as plain menu items. */
class FakeStandaloneHost final : public quillmark::appkit::StandaloneHost
{
public:
    FakeStandaloneHost() : before (currentHolder) { currentHolder = this; }
    ~FakeStandaloneHost() override { currentHolder = before; }

    FakeStandaloneHost (const FakeStandaloneHost&) = delete;
    FakeStandaloneHost& operator= (const FakeStandaloneHost&) = delete;

    juce::PropertySet settings;
    int installs = 0;
    juce::String label;     // empty: the picker picks nothing
    juce::StringArray inputs;
    juce::Array<juce::MidiDeviceInfo> midi;
    std::map<juce::String, bool> midiEnabled;

    juce::PropertySet* standaloneSettings() override { return &settings; }
    void installInputPicker() override { ++installs; }
    bool picksInputs() override { return label.isNotEmpty(); }
    juce::String inputLabel() override { return label; }
    bool addInputList (juce::PopupMenu& menu, bool withHeader) override
    {
        if (withHeader)
            menu.addSectionHeader ("IN  " + label);
        for (int i = 0; i < inputs.size(); ++i)
            menu.addItem (1000 + i, inputs[i]);
        return picksInputs();
    }
    juce::Array<juce::MidiDeviceInfo> midiInputs() override { return midi; }
    bool isMidiInputEnabled (const juce::String& identifier) override { return midiEnabled[identifier]; }
    void setMidiInputEnabled (const juce::String& identifier, bool shouldBeEnabled) override
    {
        midiEnabled[identifier] = shouldBeEnabled;
    }

private:
    StandaloneHost* const before;
};
} // namespace vesper::test
