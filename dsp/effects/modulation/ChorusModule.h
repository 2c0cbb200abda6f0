#pragma once

#include "dsp/effects/plumbing/ParameterSnapshot.h"
#include "dsp/effects/plumbing/StageSpec.h"

#include <vector>

namespace meridian::dsp
{
/** The chorus pedal: only the part above a crossover (fourth-order Butterworth
    high-pass) enters a sine-modulated delay line read with four-point interpolation,
    added to the untouched dry signal. Silent (no work) once its mix has ramped to 0. */
class chorusModule
{
public:
    struct Parameters
    {
        float depthMs = 1.5f;
        float mix = 0.5f;
        float rateHz = 0.7f;
        float crossoverHz = 200.0f;
        float baseDelayMs = 8.0f;
        bool operator== (const Parameters&) const = default;
    };

    chorusModule() noexcept = default;

    void prepare (const StageSpec& spec);
    void setParameters (const Parameters& parameters) noexcept;
    void reset() noexcept;
    /** In place; false for bad arguments or an unprepared module. */
    bool process (float* const* channelData, int numChannels, int numSamples) noexcept;

    [[nodiscard]] bool isSilent() const noexcept { return silent; }
    [[nodiscard]] const Parameters& parameters() const noexcept { return applied; }

private:
    struct TwoPole
    {
        double output = 0.0, middle = 0.0, target = 0.0, coefficient = 0.0, threshold = 1e-9;
        void step() noexcept;
        void jump() noexcept { output = middle = target; }
    };
    struct OnePole
    {
        double value = 0.0, target = 0.0, coefficient = 0.0, threshold = 1e-9;
        bool step() noexcept;
    };

    void designCrossover (double hz) noexcept;
    void checkFilterStates() noexcept;
    void clearChannel (int channel) noexcept;

    double sampleRate = 48000.0;
    int maxBlock = 0;
    int channels = 1;
    bool prepared = false;
    Parameters applied;
    struct
    {
        double current = 0.5, target = 0.5, step = 0.0;
        int remaining = 0, rampLength = 1;
    } mixRamp;
    TwoPole depthSmooth, baseSmooth;
    OnePole rateSmooth, crossoverSmooth;
    double oneMsA = 48.0, oneMsB = 48.0;
    double maxDelay = 0.0;
    std::vector<float> line[2];
    int mask = 0;
    int writeIndex = 0;
    double lfoPhase = 0.0;
    double filterRate = 48000.0;
    int stateCount = 2;
    double hpA1 = 0.0, hpA2 = 0.0, hpA3 = 0.0;
    static constexpr double hpM0 = 1.0, hpM1 = -1.414213562373095, hpM2 = -1.0;
    float hpS1[16] {}, hpS2[16] {};
    int flushCounter = 0;
    int inputRampLength = 1;
    float inputRampStep = 1.0f;
    int inputRamp[2] {};
    bool channelActive[2] {};
    bool silent = true;
    bool dirty = false;
};

/** The chain's record for a snapshot; depth and mix from the last record when the
    amount is not finite. */
[[nodiscard]] chorusModule::Parameters chorusParametersFromSnapshot (const ParameterSnapshot& snapshot,
                                                                     const chorusModule::Parameters& last) noexcept;
} // namespace meridian::dsp
