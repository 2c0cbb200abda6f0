#pragma once

#include "app/detail/JuceStandalone.h"
#include "appkit/StandaloneHost.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace meridian
{
/** Hosts the processor on the audio device for the stand-alone application: the processor,
    the device manager, the player, the input mute and an input picker that chooses which
    device inputs feed the processor. Everything is ready before the device opens, once, at
    the end of construction, so the processor is prepared before the first device callback
    and no callback waits on its preparation. The input starts unmuted unless the settings
    hold the user's "shouldMuteInput". It is the editor's `StandaloneHost` and names itself in
    `currentHolder` while it lives (`live` gives it back as a holder). Message thread, except the
    device callbacks (audio). */
class StandaloneHolder : public quillmark::appkit::StandaloneHost,
                         private juce::AudioIODeviceCallback,
                         private juce::Value::Listener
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

    /** `settingsToUse` (not owned, may be null) keeps the device setup, the mute and the state. */
    explicit StandaloneHolder (juce::PropertySet* settingsToUse);
    ~StandaloneHolder() override;

    /** Installs (or removes, with null) the picker while holding the audio callback lock. */
    void setInputPicker (InputPicker* picker);

    void createPlugin();
    void deletePlugin();
    void startPlaying();
    void stopPlaying();

    void savePluginState();
    void reloadPluginState();
    void saveAudioDeviceState();

    bool isInputMuted() const { return static_cast<bool> (shouldMuteInput.getValue()); }
    /** Mutes or unmutes the input at once and stores the choice in the settings. */
    void setInputMuted (bool shouldBeMuted);

    void showAudioSettingsDialog();
    void askUserToSaveState();
    void askUserToLoadState();

    /** Gives the processor the state saved in `file`, read whole only when it is a regular file
        of at most `BoundedFile::standaloneSettingsBytes` (a pipe or device is not opened); a
        refused or empty file changes nothing, goes to the problem log and returns false. */
    bool loadStateFrom (const juce::File& file);

    /** The live holder (`currentHolder`), or null when there is none or it is another host. */
    static StandaloneHolder* live();

    juce::PropertySet* standaloneSettings() override { return settings; }
    /** The input picker's installation, once per process (`standaloneInputs::Picker::install`). */
    void installInputPicker() override;
    bool picksInputs() override;
    juce::String inputLabel() override;
    bool addInputList (juce::PopupMenu& menu, bool withHeader) override;
    juce::Array<juce::MidiDeviceInfo> midiInputs() override;
    bool isMidiInputEnabled (const juce::String& identifier) override;
    void setMidiInputEnabled (const juce::String& identifier, bool shouldBeEnabled) override;

    juce::PropertySet* const settings;
    std::unique_ptr<juce::AudioProcessor> processor;
    juce::AudioDeviceManager deviceManager;
    juce::AudioProcessorPlayer player;
    juce::Value shouldMuteInput;          // message thread; the settings dialog's tick box refers to it
    std::atomic<bool> muteInput { false }; // read by the audio thread
    /** Where settings files were kept aside at this start ("<name>.damaged"), for the notice
        that tells the user; emptied when the user dismisses it. Message thread. */
    std::vector<juce::File> settingsKeptAside;

private:
    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels,
                                           int numSamples, const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void valueChanged (juce::Value& value) override;

    void processChunk (const float* const* inputChannelData, int numInputChannels, float* const* outputChannelData,
                       int numOutputChannels, int numSamples, const juce::AudioIODeviceCallbackContext& context);
    void openAudioDevice();
    int numProcessorInputs() const;
    int numProcessorOutputs() const;
    juce::File lastStateFile() const;
    /** Asks for a state file; a chosen one becomes the last state file and goes to `use`. */
    void chooseStateFile (const juce::String& title, int flags, std::function<void (const juce::File&)> use);

    InputPicker* inputPicker = nullptr;    // guarded by the audio callback lock
    juce::AudioBuffer<float> emptyBuffer;  // the muted input, sized in about-to-start
    juce::AudioBuffer<float> pickedInput;
    int largestBlock = 0;                  // a longer device callback is cut into pieces of this size
    std::vector<const float*> pieceInputs;
    std::vector<float*> pieceOutputs;
    std::unique_ptr<juce::FileChooser> stateFileChooser;
};
} // namespace meridian
