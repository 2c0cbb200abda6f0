/*
 * Owns the processor, the player that runs it and the audio device, and keeps their state in the
 * settings. Device audio enters at audioDeviceIOCallbackWithContext, is cut into pieces no longer
 * than the announced block, and passes through processChunk, where muting and then the input
 * picker may replace the input before the player gets it. The mute choice lives twice: muteInput
 * for the audio callback, and shouldMuteInput for the interface to bind to. Construction builds
 * from the processor out to the device, and destruction closes the device before it frees the
 * processor.
 */
#include "app/StandaloneHolder.h"

#include "app/AudioSettingsPanel.h"
#include "app/inputs/Picker.h"
#include "appkit/SaveFailure.h"
#include "appkit/WholeFile.h"
#include "processor/edition/Product.h"
#include "resources/BoundedFile.h"
#include "resources/ProblemLog.h"

namespace meridian
{
namespace
{
const char* const muteKey = "shouldMuteInput";
const char* const stateFilePattern = ""; // any file

juce::String whyRefused (BoundedFile::Outcome outcome)
{
    switch (outcome)
    {
        case BoundedFile::Outcome::missing: return "it is missing";
        case BoundedFile::Outcome::notRegular: return "not a regular file";
        case BoundedFile::Outcome::tooLarge: return "too large for a saved state";
        case BoundedFile::Outcome::failed: return "it cannot be read";
        case BoundedFile::Outcome::read: break;
    }
    // Reached for a file that was read: loadStateFrom then asks for a reason only when it held no
    // bytes.
    return "it is empty";
}
} // namespace

StandaloneHolder::StandaloneHolder (juce::PropertySet* settingsToUse)
    : settings (settingsToUse)
{
    // A first start plays the input: the user's choice, once made, is kept.
    const bool muted = settings != nullptr && settings->getBoolValue (muteKey, false);
    shouldMuteInput = muted;
    muteInput = muted;
    shouldMuteInput.addListener (this);

    // The saved state goes in before the player gets the processor, so the first block already
    // plays with it.
    createPlugin();
    reloadPluginState();
    startPlaying();
    // Last: the device's about-to-start prepares the processor before its first callback.
    openAudioDevice();
    currentHolder = this;
}

StandaloneHolder::~StandaloneHolder()
{
    // Cleared only when it still points here, so a holder made later keeps its place.
    if (currentHolder == this)
        currentHolder = nullptr;
    shouldMuteInput.removeListener (this);
    saveAudioDeviceState();
    // Stop the device before this object's callbacks go away with it.
    deviceManager.removeMidiInputDeviceCallback ({}, &player);
    deviceManager.removeAudioCallback (this);
    deviceManager.closeAudioDevice();
    deletePlugin();
}

// Null when there is no current holder, or when it is of another type.
StandaloneHolder* StandaloneHolder::live()
{
    return dynamic_cast<StandaloneHolder*> (currentHolder);
}

void StandaloneHolder::installInputPicker() { standaloneInputs::Picker::install(); }

bool StandaloneHolder::picksInputs()
{
    return standaloneInputs::Picker::instance != nullptr && standaloneInputs::Picker::instance->inputCount() > 0;
}

juce::String StandaloneHolder::inputLabel() { return standaloneInputs::Picker::label(); }

bool StandaloneHolder::addInputList (juce::PopupMenu& menu, bool withHeader)
{
    return standaloneInputs::Picker::addTo (menu, withHeader);
}

juce::Array<juce::MidiDeviceInfo> StandaloneHolder::midiInputs() { return juce::MidiInput::getAvailableDevices(); }

bool StandaloneHolder::isMidiInputEnabled (const juce::String& identifier)
{
    return deviceManager.isMidiInputDeviceEnabled (identifier);
}

void StandaloneHolder::setMidiInputEnabled (const juce::String& identifier, bool shouldBeEnabled)
{
    deviceManager.setMidiInputDeviceEnabled (identifier, shouldBeEnabled);
    saveAudioDeviceState();
}

void StandaloneHolder::createPlugin()
{
    processor = juce::createPluginFilterOfType (juce::AudioProcessor::wrapperType_Standalone);
    processor->disableNonMainBuses();
    // Provisional figures: the device's real ones arrive when it starts.
    processor->setRateAndBufferSizeDetails (44100, 512);
}

void StandaloneHolder::deletePlugin()
{
    // The player must drop the processor first, or the audio callback could run one already
    // deleted.
    stopPlaying();
    processor = nullptr;
}

void StandaloneHolder::startPlaying() { player.setProcessor (processor.get()); }

void StandaloneHolder::stopPlaying() { player.setProcessor (nullptr); }

int StandaloneHolder::numProcessorInputs() const
{
    return processor != nullptr ? processor->getMainBusNumInputChannels() : 0;
}

int StandaloneHolder::numProcessorOutputs() const
{
    return processor != nullptr ? processor->getMainBusNumOutputChannels() : 0;
}

void StandaloneHolder::openAudioDevice()
{
    // Registered before the device opens, so its start reaches audioDeviceAboutToStart and the
    // buffers are ready for the first block.
    deviceManager.addAudioCallback (this);
    deviceManager.addMidiInputDeviceCallback ({}, &player);
    const auto savedSetup = settings != nullptr ? settings->getXmlValue ("audioSetup") : nullptr;
    (void) deviceManager.initialise (numProcessorInputs(), numProcessorOutputs(), savedSetup.get(), true);
}

void StandaloneHolder::saveAudioDeviceState()
{
    if (settings == nullptr)
        return;
    // Null while the user has chosen no device setup; the stored value is then blank and the next
    // start opens the default device again.
    const auto setup = deviceManager.createStateXml();
    settings->setValue ("audioSetup", setup.get());
    settings->setValue (muteKey, isInputMuted());
}

void StandaloneHolder::setInputMuted (bool shouldBeMuted)
{
    // Set directly because the Value tells its listeners later, by message; until then the audio
    // callback would still follow the old choice. valueChanged then repeats the same value.
    muteInput = shouldBeMuted;
    shouldMuteInput = shouldBeMuted;
    if (settings != nullptr)
        settings->setValue (muteKey, shouldBeMuted);
}

// Takes changes made through the Value itself, such as the settings panel's tick box, which does
// not call setInputMuted.
void StandaloneHolder::valueChanged (juce::Value& value)
{
    const bool muted = static_cast<bool> (value.getValue());
    muteInput = muted;
    if (settings != nullptr)
        settings->setValue (muteKey, muted);
}

void StandaloneHolder::savePluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;
    juce::MemoryBlock data;
    processor->getStateInformation (data);
    settings->setValue ("filterState", data.toBase64Encoding());
}

void StandaloneHolder::reloadPluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;
    juce::MemoryBlock data;
    // On a first start the value is blank and decoding fails, so the processor keeps its own
    // defaults.
    if (data.fromBase64Encoding (settings->getValue ("filterState")) && data.getSize() > 0)
        processor->setStateInformation (data.getData(), static_cast<int> (data.getSize()));
}

void StandaloneHolder::setInputPicker (InputPicker* picker)
{
    // Holding the callback lock keeps audio out while the picker is prepared and swapped, so route
    // is not called on one that has not seen the running device. With no device open,
    // audioDeviceAboutToStart prepares it later. Null takes the picker out.
    const juce::ScopedLock lock (deviceManager.getAudioCallbackLock());
    if (picker != nullptr)
        if (auto* device = deviceManager.getCurrentAudioDevice())
            picker->aboutToStart (*device);
    inputPicker = picker;
}

void StandaloneHolder::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // The callback's own buffers are sized from here on, so that it need not allocate them while
    // audio runs.
    largestBlock = device->getCurrentBufferSizeSamples();
    const int numInputs = device->getActiveInputChannels().countNumberOfSetBits();
    pieceInputs.resize (static_cast<size_t> (numInputs));
    pieceOutputs.resize (static_cast<size_t> (device->getActiveOutputChannels().countNumberOfSetBits()));

    emptyBuffer.setSize (numInputs, largestBlock);
    emptyBuffer.clear();
    // As wide as the processor's input, not the device's: route fills the processor's channels
    // from the device's.
    pickedInput.setSize (numProcessorInputs(), largestBlock);
    pickedInput.clear();

    if (inputPicker != nullptr)
        inputPicker->aboutToStart (*device);

    // Comes after the buffers and the picker are ready; this is where the processor is prepared
    // for the device's rate and block size.
    player.audioDeviceAboutToStart (device);
    player.setMidiOutput (deviceManager.getDefaultMidiOutput());
}

void StandaloneHolder::audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                                         float* const* outputChannelData, int numOutputChannels,
                                                         int numSamples,
                                                         const juce::AudioIODeviceCallbackContext& context)
{
    if (numSamples <= largestBlock)
    {
        processChunk (inputChannelData, numInputChannels, outputChannelData, numOutputChannels, numSamples, context);
        return;
    }
    // A device that calls with more than it announced is served in announced-size pieces.
    const int numInputs = juce::jmin (numInputChannels, static_cast<int> (pieceInputs.size()));
    const int numOutputs = juce::jmin (numOutputChannels, static_cast<int> (pieceOutputs.size()));
    // With 512 announced and 1200 samples delivered, pieces start at 0, 512 and 1024 and hold 512,
    // 512 and 176. The check on largestBlock matters after a stop, when it is 0 and the position
    // would not advance.
    for (int position = 0; largestBlock > 0 && position < numSamples; position += largestBlock)
    {
        for (int c = 0; c < numInputs; ++c)
            pieceInputs[static_cast<size_t> (c)] = inputChannelData[c] + position;
        for (int c = 0; c < numOutputs; ++c)
            pieceOutputs[static_cast<size_t> (c)] = outputChannelData[c] + position;
        processChunk (pieceInputs.data(), numInputs, pieceOutputs.data(), numOutputs,
                      juce::jmin (largestBlock, numSamples - position), context);
    }
}

// numSamples must not exceed largestBlock, the length of the silent buffer; the caller sees to
// that.
void StandaloneHolder::processChunk (const float* const* inputChannelData, int numInputChannels,
                                     float* const* outputChannelData, int numOutputChannels, int numSamples,
                                     const juce::AudioIODeviceCallbackContext& context)
{
    // Muting comes before routing, so the picker too receives silence. The channel count drops to
    // what the silent buffer holds.
    if (muteInput)
    {
        emptyBuffer.clear();
        inputChannelData = emptyBuffer.getArrayOfReadPointers();
        numInputChannels = juce::jmin (numInputChannels, emptyBuffer.getNumChannels());
    }

    // The size check leaves the input as it is when the picker's buffer is too short, as after a
    // stop.
    if (inputPicker != nullptr && pickedInput.getNumSamples() >= numSamples)
    {
        // Marks the buffer as holding audio, since route writes through raw pointers and a later
        // clear() skips a buffer still flagged as clear.
        pickedInput.setNotClear();
        inputPicker->route (inputChannelData, numInputChannels, pickedInput.getArrayOfWritePointers(),
                            pickedInput.getNumChannels(), numSamples);
        inputChannelData = pickedInput.getArrayOfReadPointers();
        numInputChannels = pickedInput.getNumChannels();
    }

    player.audioDeviceIOCallbackWithContext (inputChannelData, numInputChannels, outputChannelData,
                                             numOutputChannels, numSamples, context);
}

void StandaloneHolder::audioDeviceStopped()
{
    player.setMidiOutput (nullptr);
    player.audioDeviceStopped();
    emptyBuffer.setSize (0, 0);
    pickedInput.setSize (0, 0);
    largestBlock = 0;
}

void StandaloneHolder::showAudioSettingsDialog()
{
    juce::DialogWindow::LaunchOptions options;
    auto panel = std::make_unique<AudioSettingsPanel> (deviceManager, numProcessorInputs(), numProcessorOutputs(),
                                                       shouldMuteInput);
    options.content.setOwned (panel.release());
    options.dialogTitle = "Audio/MIDI Settings";
    // Must follow setOwned, because the colour is read from the content.
    options.dialogBackgroundColour = options.content->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.launchAsync();
}

juce::File StandaloneHolder::lastStateFile() const
{
    const juce::File last = settings != nullptr ? juce::File (settings->getValue ("lastStateFile")) : juce::File();
    return last != juce::File() ? last : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

void StandaloneHolder::chooseStateFile (const juce::String& title, int flags, std::function<void (const juce::File&)> use)
{
    // Kept as a member because launchAsync returns at once and the chooser must outlive the open
    // dialog.
    stateFileChooser = std::make_unique<juce::FileChooser> (title, lastStateFile(), stateFilePattern);
    stateFileChooser->launchAsync (flags | juce::FileBrowserComponent::canSelectFiles,
                                   [this, use = std::move (use)] (const juce::FileChooser& chooser)
                                   {
                                       const auto file = chooser.getResult();
                                       // A cancelled dialog gives an empty File. The processor is
                                       // checked here because it may have gone while the dialog
                                       // was open, and the save callback relies on it.
                                       if (file == juce::File() || processor == nullptr)
                                           return;
                                       // Remembered before use, so a file that then fails to save
                                       // or load is still where the next dialog starts.
                                       if (settings != nullptr)
                                           settings->setValue ("lastStateFile", file.getFullPathName());
                                       use (file);
                                   });
}

void StandaloneHolder::askUserToSaveState()
{
    chooseStateFile ("Save current state",
                     juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting,
                     [this] (const juce::File& file)
                     {
                         juce::MemoryBlock data;
                         processor->getStateInformation (data);
                         if (quillmark::appkit::WholeFile::write (file, data.getData(), data.getSize()))
                             return;
                         quillmark::appkit::SaveFailure::report (vesperProduct().keyText(), file);
                         juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Error whilst saving",
                                                                 "Couldn't write to the specified file!");
                     });
}

void StandaloneHolder::askUserToLoadState()
{
    chooseStateFile ("Load a saved state", juce::FileBrowserComponent::openMode,
                     [this] (const juce::File& file)
                     {
                         if (! loadStateFrom (file))
                             juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Error whilst loading",
                                                                     "Couldn't read from the specified file!");
                     });
}

// Replaces the processor's state only from a non-empty file within the size limit; a refused file
// is logged with the reason and leaves the processor as it was. True means that the bytes were
// handed over, as setStateInformation reports nothing back.
bool StandaloneHolder::loadStateFrom (const juce::File& file)
{
    if (processor == nullptr)
        return false;
    const auto read = BoundedFile::read (file, BoundedFile::standaloneSettingsBytes);
    if (! read.isRead() || read.bytes.isEmpty())
    {
        ProblemLog::fileRefused (vesperProduct().keyText(), file, whyRefused (read.outcome));
        return false;
    }
    processor->setStateInformation (read.bytes.getData(), static_cast<int> (read.bytes.getSize()));
    return true;
}
} // namespace meridian
