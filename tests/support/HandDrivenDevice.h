/*
 * Stands in for audio hardware: no thread or timer runs here, so audio moves only when a test
 * calls the stored callback itself. HandDrivenType creates the device, open fixes the active
 * channels, start hands over the callback and stop takes it back. The rate stays at 48000 and the
 * block size at the announced value, whatever open is asked for.
 */
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <utility>

namespace vesper::test
{
/** A device that plays only when the test calls its callback, with any block length. Its
    name and input count are the test's; it announces `announcedBlock` samples. */
class HandDrivenDevice : public juce::AudioIODevice
{
public:
    HandDrivenDevice (const juce::String& deviceName, int numInputs, int announced)
        : juce::AudioIODevice (deviceName, "Hand"), inputCount (numInputs), announcedBlock (announced)
    {
    }

    juce::StringArray getOutputChannelNames() override { return { "out 1", "out 2" }; }
    juce::StringArray getInputChannelNames() override
    {
        // Counts each request, so a test can tell how often the names were read.
        ++inputNameRequests;
        juce::StringArray names;
        for (int i = 0; i < inputCount; ++i)
            names.add ("in " + juce::String (i + 1));
        return names;
    }
    juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { announcedBlock }; }
    int getDefaultBufferSize() override { return announcedBlock; }
    juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double, int) override
    {
        inputs = ins;
        // Clears requested inputs the device does not have. With 2 inputs and bits 0 to 3
        // requested, the range starts at 2 and spans 3 + 1 - 2 = 2 bits, leaving 0 and 1. An empty
        // request has highest bit -1, and jmax turns the negative length into 0.
        inputs.setRange (inputCount, juce::jmax (0, inputs.getHighestBit() + 1 - inputCount), false);
        outputs = outs;
        isOpenNow = true;
        return {};
    }
    void close() override { isOpenNow = false; }
    bool isOpen() override { return isOpenNow; }
    void start (juce::AudioIODeviceCallback* callbackToUse) override
    {
        // The callback prepares before it is stored, so isPlaying is still false during this call.
        // It must not be null.
        callbackToUse->audioDeviceAboutToStart (this);
        callback = callbackToUse;
    }
    void stop() override
    {
        // Clears the field before telling the callback, so isPlaying is already false inside
        // audioDeviceStopped and a second stop does nothing.
        if (auto* stopping = std::exchange (callback, nullptr))
            stopping->audioDeviceStopped();
    }
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return announcedBlock; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return outputs; }
    juce::BigInteger getActiveInputChannels() const override { return inputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    /** Inputs that the device reports from now on, as a JACK server's ports can change. */
    void setInputCount (int numInputs) noexcept { inputCount = numInputs; }

    // Null unless started; not owned.
    juce::AudioIODeviceCallback* callback = nullptr;
    int inputNameRequests = 0;

private:
    // A change shows in the channel names at once, but in the active inputs only after the next
    // open.
    int inputCount;
    int announcedBlock;
    juce::BigInteger inputs, outputs;
    bool isOpenNow = false;
};

/** The device type of one hand-driven device. */
class HandDrivenType : public juce::AudioIODeviceType
{
public:
    explicit HandDrivenType (juce::String deviceName = "hand", int numInputs = 2, int announced = 64)
        : juce::AudioIODeviceType ("Hand"), name (std::move (deviceName)), inputCount (numInputs), announcedBlock (announced)
    {
    }
    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return { name }; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice*, bool) const override { return 0; }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override
    {
        // The caller owns the new device. The requested names are ignored.
        return new HandDrivenDevice (name, inputCount, announcedBlock);
    }

private:
    juce::String name;
    int inputCount;
    int announcedBlock;
};
} // namespace vesper::test
