#pragma once

#include "dsp/effects/plumbing/StageSpec.h"

namespace meridian::dsp
{
/** The phaser pedal: six first-order zero-delay-feedback allpasses per channel (four or
    six heard, crossfaded), swept 200 Hz to 2.5 kHz by a sine LFO (right channel a
    quarter cycle ahead), with feedback solved within the sample. Audio thread only. */
class phaserModule
{
public:
    struct Settings
    {
        float mix = 0.0f;      // 0..1 (phaser_mix / 100)
        float rateHz = 0.05f;  // 0..8
        float depth = 0.0f;    // 0..1
        float feedback = 0.0f; // 0..0.5
        int stages = 4;        // 4 or 6
    };

    /** Uses the rate only; the channel count follows each process call. */
    void prepare (const StageSpec& spec) noexcept;
    /** Zero allpass states and LFO phase; the smoothed settings stay. */
    void reset() noexcept;
    /** The runner's first call: smoothed values jump to the targets, states and phase zeroed. */
    void snapTo (const Settings& settings) noexcept;
    void process (float* const* channelData, int numChannels, int numSamples, const Settings& settings) noexcept;

    [[nodiscard]] double lfoPhaseNow() const noexcept { return lfoPhase; }
    [[nodiscard]] double smoothedRateHz() const noexcept { return rateSm; }

private:
    struct Targets
    {
        double mix, rate, depth, feedback, blend;
    };
    [[nodiscard]] static Targets targetsOf (const Settings& s) noexcept;

    double sampleRate = 48000.0;
    double coefFast = 0.0;
    double coefRate = 0.0;
    double stage[2][6] {};
    int channels = 0;
    double lfoPhase = 0.0;
    double mixSm = 0.0, depthSm = 0.0, feedbackSm = 0.0, blendSm = 0.0, rateSm = 0.0;
};
} // namespace meridian::dsp
