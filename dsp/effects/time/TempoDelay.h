#pragma once

#include "dsp/effects/plumbing/ParameterSnapshot.h"
#include "dsp/effects/plumbing/StageSpec.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace meridian::dsp
{
/** The delay pedal: a mono or stereo feedback delay of up to 6.1 s with a dark
    low-pass and soft saturation in the loop, a per-channel offset of up to 31 ms and
    four taps. Unprepared it passes audio through; process is audio-thread only. */
class tempoDelay
{
public:
    static constexpr int numTaps = 4;
    static constexpr float maxTimeMs = 6100.0f;

    tempoDelay() noexcept;

    /** False for a rate outside 1..768 kHz, no block, or other than one or two channels. */
    [[nodiscard]] bool prepare (const StageSpec& spec);
    void setTimeMs (float ms) noexcept;
    void setRepeats (float gain) noexcept;
    void setDarkHz (float hz) noexcept;
    void setOffsetMs (float ms) noexcept;
    void setMix (float mix) noexcept;
    void setTap (int index, float ratio, float gain, float pan) noexcept;

    /** In place, output = dry + mix * wet. numChannels 0 lets time pass without audio.
        inputOn false lets the repeats ring out while the input ramps to 0 in 5 ms. */
    void process (float* const* channelData, int numChannels, int numSamples, bool inputOn) noexcept;
    /** Empties the lines; the settings stay. */
    void reset() noexcept;

    [[nodiscard]] bool isPrepared() const noexcept { return prepared; }
    [[nodiscard]] float tailSeconds() const noexcept { return tail; }
    [[nodiscard]] float timeMs() const noexcept { return targetTimeMs; }
    [[nodiscard]] float repeats() const noexcept { return repeatGain; }
    [[nodiscard]] float darkHz() const noexcept { return darkCornerHz; }
    [[nodiscard]] float offsetMs() const noexcept { return channelOffsetMs; }
    [[nodiscard]] float mix() const noexcept { return wetMix; }

private:
    struct Tap
    {
        float ratio = 1.0f, gain = 0.0f, pan = 0.0f;
        float monoGain = 0.0f;
        float stereoGain[2] {};
        double currentRatio = 1.0;
        float currentGain[2] {};
        float rampStart[2] {}, rampEnd[2] {};
        int rampRemaining[2] {};
    };

    void recomputeTail() noexcept;
    void recomputeCoefficients() noexcept;
    void recomputeTapLevel() noexcept;
    void startTapGains (int numChannels, bool ramp) noexcept;
    [[nodiscard]] bool tapsSettled() const noexcept;
    void advanceTaps() noexcept;
    [[nodiscard, gnu::always_inline]] inline float inputRampGain() const noexcept;
    [[nodiscard, gnu::always_inline]] inline float readLine (const std::vector<float>& line, double position) const noexcept;
    void clearChannel (int channel) noexcept;
    void advanceWithoutAudio (int numSamples, bool inputOn) noexcept;
    static constexpr int saturationRun = 32;
    /** The line's saturation of the last `count` samples written, from their drives. */
    void saturate (const double (*drive)[saturationRun], int numChannels, int count) noexcept;
    /** The fast path at rest: the time at its target, the input ramp and both offsets settled,
        every read at least a run away. */
    void processSettled (float* const* channelData, int numChannels, int numSamples, double distance, float inputGain) noexcept;

    float tail = 0.0f;
    float targetTimeMs = 350.0f;
    float repeatGain = 0.35f;
    float darkCornerHz = 4000.0f;
    float channelOffsetMs = 0.0f;
    float wetMix = 0.25f;
    double sampleRate = 48000.0;
    double timeCoef = 0.0;
    double offsetCoef = 0.0;
    float darkCoef = 0.0f;
    std::array<std::vector<float>, 2> line;
    std::array<std::vector<float>, 2> offsetLine;
    float darkState[2] {};
    bool channelActive[2] {};
    bool offsetPrimed[2] {};
    bool started = false;
    bool cleared = true;
    bool prepared = false;
    int channels = 0;
    int lineLength = 0, offsetLength = 0;
    int writeIndex = 0, offsetWriteIndex = 0;
    double delaySamples = 0.0;
    double offsetSamples[2] {};
    int inputRampLength = 1;
    float inputRampStep = 1.0f;
    int inputRamp = 0;
    std::array<Tap, numTaps> taps;
    int tapRampLength = 1;
    double tapRampStep = 1.0;
    bool tapsStarted = false;
    bool tapsMono = true;
    double tapLevel = 1.0;
};

/** Beats per repeat of the note divisions "1/1" ... "1/16T" (index of delay_div). */
[[nodiscard]] float delayDivisionBeats (int index) noexcept;

/** Raw parameter values the processor's own delay reads (null: id absent). */
struct DelayParameterSources
{
    using Raw = const std::atomic<float>*;
    Raw sync = nullptr, hostTempo = nullptr, div = nullptr, bpm = nullptr, timeMs = nullptr, repeats = nullptr,
        dark = nullptr, offset = nullptr, mix = nullptr;
};

void updateDelayFromSnapshot (tempoDelay& engine, const ParameterSnapshot& snapshot) noexcept;
void updateDelayFromParameters (tempoDelay& engine, const DelayParameterSources& sources, double hostBpm) noexcept;
} // namespace meridian::dsp
