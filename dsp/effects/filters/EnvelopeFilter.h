#pragma once

#include "dsp/effects/plumbing/ParameterSnapshot.h"
#include "dsp/effects/filters/SvfSection.h"
#include "dsp/effects/plumbing/StageSpec.h"

namespace meridian::dsp
{
struct EnvelopeFilterSettings
{
    bool on = false;
    float amount = 0.0f;      // filter, 0..1
    int mode = 0;             // 1 band-pass, else low-pass
    int direction = 0;        // 1 sweeps down, else up
    float resonance = 4.0f;   // Q
    int range = 1;            // 0..2
    bool keepLows = true;
    float keepHz = 150.0f;
    float releaseMs = 120.0f;

    bool operator== (const EnvelopeFilterSettings&) const = default;
};

[[nodiscard]] EnvelopeFilterSettings envelopeFilterSettingsFromSnapshot (const ParameterSnapshot& snapshot) noexcept;

/** Auto-wah: an envelope follower sweeps a resonant state-variable filter across a
    range, up or down, in a low-pass or band-pass voicing (switched by phase-matching
    through an all-pass, then crossfading). One channel in place; sleeps at mix 0. */
class envelopeFilter
{
public:
    /** False for a rate outside 8..768 kHz or no block; the channel count is not used. */
    [[nodiscard]] bool prepare (const StageSpec& spec) noexcept;
    /** Zero states and envelope; the next block starts from the settings without a glide. */
    void reset() noexcept;
    /** Skipped when the settings equal the last ones. */
    void updateSettings (const EnvelopeFilterSettings& settings) noexcept;
    /** numChannels 0 or 1; with useSide the detector listens to side instead. */
    void process (float* const* channels, int numChannels, int numSamples, const float* side, bool useSide) noexcept;

    [[nodiscard]] float currentFrequencyHz() const noexcept { return static_cast<float> (frequencyHz); }
    [[nodiscard]] bool isAsleep() const noexcept { return asleep; }

private:
    struct Glide
    {
        double current = 0.0, target = 0.0;
        bool step (double coefficient) noexcept;
        void jump() noexcept { current = target; }
    };

    void recomputeFollower() noexcept;
    void designCrossover() noexcept;
    void designAllpass() noexcept;
    void updateResonance() noexcept;
    void setFrequencyForLevel (double level) noexcept;
    void setMainFrequency (double log2Hz) noexcept;
    void initialiseAll() noexcept;
    void clearStates() noexcept;
    void sanitiseStates() noexcept;
    void glideParameters() noexcept;
    void stepTransition() noexcept;
    void detect (float sample) noexcept;
    [[nodiscard]] float render (float x) noexcept;
    [[nodiscard]] double mainTick (int instance, double x) noexcept;

    Glide mix { 1.0, 1.0 }, sensitivityDb { 6.0, 6.0 }, keepLows { 1.0, 1.0 }, resonance { 4.0, 4.0 },
        direction { 0.0, 0.0 }, rangeLowLog2, rangeHighLog2, keepLog2;
    float attackMs = 3.0f, releaseMs = 120.0f;
    float rangeLowHz = 150.0f, rangeHighHz = 3000.0f, keepHz = 150.0f;
    bool lowpassVoicing = true;
    double k = 0.25, resonanceGain = 0.5, detectorThreshold = 0.0;
    double sampleRate = 48000.0, maxFrequency = 21600.0, topLog2 = 0.0;
    double parameterCoef = 0.0, frequencyCoef = 0.0;
    float attackCoef = 0.0f, releaseCoef = 0.0f, envelope = 0.0f;
    double log2Frequency = 0.0, frequencyHz = 150.0;
    double a1 = 0.0, a2 = 0.0, a3 = 0.0;
    float mainState[2][2][2] {}; // instance, channel, state
    SvfSection keepHighpass, lowpass1, lowpass2, highpass1, highpass2, phaseAllpass;
    int lowpassRamp = 1, bandpassPosition = 0;
    int lowpassRampLength = 1, crossfadeLength = 1, glideLength = 1;
    int gridPosition = 0;
    bool channelActive[2] {};
    bool initialised = false, asleep = false, ready = false, hasSettings = false;
    EnvelopeFilterSettings lastSettings;
};
} // namespace meridian::dsp
