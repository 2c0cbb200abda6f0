#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <optional>

namespace meridian
{
class AmpProcessor;
}

namespace vesper::factory
{
/** Plays a buffer through a whole AmpProcessor offline, as a host would: the default patch or a
    saved state, a channel and a device, the channel's drawn cabinet or a response file, silence
    until the timer has installed them, then the input and the latency's length of silence.
    The calling thread is both message and audio thread (JUCE's message manager must exist).
    Each choice made is told to `report`; a failure returns nothing and error() says why. */
class ProcessorRender
{
public:
    struct Choices
    {
        int block = 64;
        juce::File state;    // none: the default patch
        int channel = -1;    // -1: the state's or the default channel
        juce::String device; // empty: the channel's, the state's or the library's first
        juce::File response; // none: the state's or the channel's cabinet
    };

    explicit ProcessorRender (Choices choices, std::function<void (const juce::String&)> report = {});
    ~ProcessorRender();

    /** The output (input length + latency, the input's channel count), or nothing. */
    [[nodiscard]] std::optional<juce::AudioBuffer<float>> run (const juce::AudioBuffer<float>& input, double rate);

    [[nodiscard]] const juce::String& error() const noexcept { return failure; }
    [[nodiscard]] int latency() const noexcept { return latencySamples; }

private:
    static constexpr int settleMs = 400;

    bool fail (const juce::String& message);
    bool makeProcessor (int channels);
    bool restoreState();
    bool chooseChannel();
    bool chooseDevice();
    bool chooseResponse();
    void settle (int channels);
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input);
    void processBlock (juce::AudioBuffer<float>& buffer);
    bool pumpWhile (const std::function<bool()>& busy, int timeoutMs);

    Choices choices;
    std::function<void (const juce::String&)> report;
    std::unique_ptr<meridian::AmpProcessor> processor;
    juce::MidiBuffer midi;
    juce::String failure, channelDevice;
    int latencySamples = 0;
    int pumpChannels = 1;
    bool prepared = false;
};
} // namespace vesper::factory
