#pragma once

#include "face/panel/WordKey.h"
#include "face/panels/MidiCommandText.h"
#include "face/panels/MidiInputs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace meridian::face
{
/** The MIDI panel: in the stand-alone application the system's MIDI inputs, each switched by a
    click, beside the edition's MIDI command reference with Copy and Save keys; elsewhere the
    reference alone (400 wide). Follows the inputs at 2 Hz. An empty text leaves the reference
    column empty. Message thread. */
class MidiPanel : public juce::Component, private juce::Timer
{
public:
    /** With the stand-alone holder's inputs when the application runs one. */
    MidiPanel (juce::String productName, juce::String commandText);
    MidiPanel (juce::String productName, juce::String commandText, std::unique_ptr<MidiInputs> inputs);
    ~MidiPanel() override;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;

    /** Opens the save dialog; the chosen file gets the command text. */
    void saveCommands();
    /** Lists the inputs again and lays the panel out when they changed. */
    void refresh();

    /** Where Copy puts the text; the system clipboard unless a test replaces it. */
    std::function<void (const juce::String&)> copyText = [] (const juce::String& words) { juce::SystemClipboard::copyTextToClipboard (words); };
    /** Runs the save dialog and calls back with the chosen file (empty when cancelled); launches
        the chooser asynchronously unless a test replaces it. */
    std::function<void (juce::FileChooser&, int, std::function<void (const juce::File&)>)> launchChooser =
        [] (juce::FileChooser& dialog, int chooserFlags, std::function<void (const juce::File&)> done)
    { dialog.launchAsync (chooserFlags, [done = std::move (done)] (const juce::FileChooser& c) { done (c.getResult()); }); };

    const MidiCommandText& commands() const noexcept { return reference; }
    int hoveredRow() const noexcept { return hovered; }
    int inputCount() const noexcept { return inputList.size(); }
    bool hasInputColumn() const noexcept { return inputs != nullptr; }
    panel::WordKey& copyKey() noexcept { return copy; }
    panel::WordKey& saveKey() noexcept { return save; }
    /** The file the save dialog proposes: "<product> MIDI commands.txt" in the documents folder. */
    juce::File proposedFile() const;

private:
    void timerCallback() override { refresh(); }
    int rowAt (juce::Point<int> position) const;
    void copyCommands();

    juce::Array<juce::MidiDeviceInfo> inputList;
    juce::Array<bool> enabledFlags;
    int hovered = -1;
    juce::String productName;
    juce::String commandText;
    MidiCommandText reference;
    panel::WordKey copy { "Copy" };
    panel::WordKey save { "Save" };
    std::unique_ptr<juce::FileChooser> chooser;
    std::unique_ptr<MidiInputs> inputs;
};
} // namespace meridian::face
