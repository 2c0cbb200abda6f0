#pragma once

#include "dsp/effects/plumbing/StageSpec.h"

#include <array>
#include <vector>

namespace meridian::dsp
{
/** Mono compressor with five characters ("Smooth", "Punchy": feed-forward core;
    "Opto", "FET", "Squash": a second stage with feedback or feed-forward detection,
    two-stage release, 2x-oversampled third-harmonic saturation and darkening), automatic
    make-up, a dry/wet amount with a 20 ms glide and a muted start that fades in.
    Control work runs on a 1 ms grid. One channel (the first one given); audio thread for
    process. */
class compressor
{
public:
    enum Character { smooth, punchy, opto, fet, squash };

    struct WetRamp
    {
        float startGain = 1.0f, endGain = 1.0f;
        bool ramp = false;
        int length = 1;
    };

    [[nodiscard]] bool prepare (const StageSpec& spec);
    /** Clears the detectors and history and restarts the muted start. */
    void reset() noexcept;
    /** After prepare: the amount state from the current parameter; above 0 skips the start fade. */
    void setAmountState (float amount) noexcept;
    void process (float* const* channels, int numChannels, int numSamples, const WetRamp& wetRamp, int attackIndex,
                  int releaseIndex, float amount, float thresholdDb, float ratio, int character) noexcept;

    [[nodiscard]] float gainReductionDb() const noexcept { return reductionDb; }
    [[nodiscard]] float makeupDb() const noexcept { return static_cast<float> (makeup); }

private:
    void clearState() noexcept;
    void controlUpdate (int attackIndex, int releaseIndex, int character) noexcept;
    [[nodiscard]] double halfBandShape (double y, double amountOfReduction) noexcept;

    // Fixed at preparation.
    double fs = 48000.0;
    int maxBlock = 0;
    bool ready = false;
    int controlBlock = 48;
    double thresholdGlide = 0.0, ratioGlide = 0.0, amountStep = 0.0;
    double hpB0 = 1.0, hpB1 = 0.0, hpB2 = 0.0, hpA1 = 0.0, hpA2 = 0.0;
    double autoCoef = 0.0, makeupAverageCoef = 0.0, powerCoef = 0.0, harmonicCoef = 0.0, slowRiseCoef = 0.0;
    double peakDecay = 0.0, rmsCoef = 0.0, crossfadeStep = 0.0;
    double presence = 0.0;
    std::array<double, 31> halfBand {};

    std::vector<float> dry, sidechain, coreOut, secondOut, coreReduction, secondReduction;

    // Targets and glides.
    double thresholdTarget = -24.0, ratioTarget = 4.0, amountTarget = 0.0;
    double threshold = -24.0, ratio = 4.0, amountNow = 0.0;
    bool glidesStarted = false;

    // Control values of the current 1 ms block.
    bool rmsDetector = true;
    bool secondStageTarget = false;
    double coreAttack = 0.0, coreRelease = 0.0;
    double stageAttack = 0.0, stageRelease = 0.0, stageSlow = 0.0, harmonics = 0.0, darkCoef = 0.0;
    bool useSlowRelease = false, feedback = false, darkening = false;
    double makeupAttack = 0.0, makeupRelease = 0.0;
    double startDelay = 0.0;
    bool startSkipped = false;

    // Running state.
    double hpS1 = 0.0, hpS2 = 0.0;
    double coreAverage = 0.0, coreSmoothed = 0.0;
    bool secondStageRunning = false;
    double u = 0.0, slowMemory = 0.0, power = 0.0, harmonicEnvelope = 0.0, darkLow = 0.0;
    std::array<double, 16> upHistory {};
    std::array<double, 31> downHistory {};
    int upIndex = 0, downIndex = 0;
    double crossfade = 0.0;
    double makeup = 0.0, autoAverage = 0.0, makeupAverage = 0.0, dryPeak = 0.0;
    double samplesSinceStart = 0.0;
    int blockCounter = 0;
    int currentCharacter = 0;
    bool engaged = false;
    float reductionDb = 0.0f;
};
} // namespace meridian::dsp
