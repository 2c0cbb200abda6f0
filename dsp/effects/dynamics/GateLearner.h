#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace meridian
{
/** Learns the noise-gate threshold: while the player keeps quiet for three seconds it
    watches the processor's input level (peak of the last block, dBFS) at 30 Hz, takes
    the loudest level after the first half second, adds 6 dB and writes it to
    gate_threshold, switching gate_on on. Any change of those two parameters during the
    run cancels it. Message thread only; the level is the one value read from audio. */
class GateLearner : public juce::Timer
{
public:
    struct Take
    {
        int code = 1;           // 0 heard, 1 nothing heard, 2 cancelled
        float valueDb = -999.0f; // the new threshold, -999 when there is none
    };

    static constexpr float marginDb = 6.0f;
    static constexpr float lowestDb = -80.0f;
    static constexpr float highestDb = -10.0f;
    static constexpr int ticksPerRun = 90;

    GateLearner (juce::AudioProcessorValueTreeState& parameters, const std::atomic<float>& inputLevelDb);
    ~GateLearner() override;

    void start();
    void cancel();
    void timerCallback() override;

    [[nodiscard]] bool isRunning() const noexcept { return running; }
    [[nodiscard]] int tickCount() const noexcept { return ticks; }
    [[nodiscard]] float loudestLevelDb() const noexcept { return loudestDb; }
    [[nodiscard]] const std::vector<float>& levelHistory() const noexcept { return history; }

    std::function<void()> onStart;
    std::function<void (Take)> onDone;

private:
    void finish (Take take);

    const std::atomic<float>& inputLevel;
    juce::RangedAudioParameter* gateOn = nullptr;
    juce::RangedAudioParameter* gateThreshold = nullptr;
    std::unique_ptr<juce::ParameterAttachment> gateOnAttachment, gateThresholdAttachment;
    bool running = false;
    int ticks = 0;
    float loudestDb = -120.0f;
    std::vector<float> history;
    float gateOnAtStart = 0.0f, thresholdAtStart = 0.0f;
};
} // namespace meridian
