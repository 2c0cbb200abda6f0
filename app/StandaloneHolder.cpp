#include "app/StandaloneHolder.h"

namespace meridian
{
StandaloneHolder* StandaloneHolder::currentHolder = nullptr;

StandaloneHolder::StandaloneHolder (juce::PropertySet* settingsToUse)
    : juce::StandalonePluginHolder (settingsToUse, false, {}, nullptr, {}, false)
{
    // The base opened the device while only its own callbacks existed: start it again so
    // that the picked buffer is sized by this holder's about-to-start.
    if (deviceManager.getCurrentAudioDevice() != nullptr)
    {
        deviceManager.closeAudioDevice();
        deviceManager.restartLastAudioDevice();
    }
    currentHolder = this;
}

StandaloneHolder::~StandaloneHolder()
{
    if (currentHolder == this)
        currentHolder = nullptr;
    // Stop the device before this object's callbacks go away with it.
    deviceManager.closeAudioDevice();
}

void StandaloneHolder::setInputPicker (InputPicker* picker)
{
    const juce::ScopedLock lock (deviceManager.getAudioCallbackLock());
    if (picker != nullptr)
        if (auto* device = deviceManager.getCurrentAudioDevice())
            picker->aboutToStart (*device);
    inputPicker = picker;
}

void StandaloneHolder::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    const int bufferSize = device->getCurrentBufferSizeSamples();
    emptyBuffer.setSize (device->getActiveInputChannels().countNumberOfSetBits(), bufferSize);
    emptyBuffer.clear();

    const int picked = processor == nullptr ? 0
                       : channelConfiguration.isEmpty() ? processor->getMainBusNumInputChannels()
                                                        : channelConfiguration[0].numIns;
    pickedInput.setSize (picked, bufferSize);
    pickedInput.clear();

    if (inputPicker != nullptr)
        inputPicker->aboutToStart (*device);

    player.audioDeviceAboutToStart (device);
    player.setMidiOutput (deviceManager.getDefaultMidiOutput());
}

void StandaloneHolder::audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                                         float* const* outputChannelData, int numOutputChannels,
                                                         int numSamples,
                                                         const juce::AudioIODeviceCallbackContext& context)
{
    if (muteInput)
    {
        emptyBuffer.clear();
        inputChannelData = emptyBuffer.getArrayOfReadPointers();
    }

    if (inputPicker != nullptr && pickedInput.getNumSamples() >= numSamples)
    {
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
}
} // namespace meridian
