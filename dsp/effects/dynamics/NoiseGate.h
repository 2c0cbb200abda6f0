#pragma once

#include "dsp/effects/plumbing/StageSpec.h"

#include <limits>
#include <vector>

namespace meridian::dsp
{
struct GateSettings
{
    float hysteresisDb = 6.0f;
    float attackMs = 0.5f;
    float releaseMs = 20.0f;
    float holdMs = 40.0f;
    float openMs = 0.3f;
    float closeMs = 100.0f; // 100 "Normal", 35 "Metal"
    float floorDb = -90.0f;
    float fadeMs = 25.0f;
    float sidechainHz = 75.0f;
    float clipLevel = 16.0f;
};

/** Close time of a gate_decay choice: 0 "Normal" 100 ms, 1 "Metal" 35 ms. */
[[nodiscard]] float gateCloseMsForDecay (int decayChoice) noexcept;

/** Noise gate: from a high-passed side-chain envelope it writes a gain curve (one gain
    per sample) that the chain applies; it does not touch the audio. Open and close
    thresholds with hysteresis, hold, a linear opening ramp, an exponential close to
    the floor, and a crossfade when switched. Audio thread for process. */
class noiseGate
{
public:
    /** spec.numChannels is the most channels process accepts. */
    void prepare (const StageSpec& spec, const GateSettings& settings, bool switchedOn);
    /** Closed at the floor with an empty envelope and curve; the switch position stays. */
    void reset() noexcept;
    void setParameters (const GateSettings& settings) noexcept;
    /** Returns the last gain; writes numSamples gains into the curve. No channels: idle update. */
    float process (const float* const* channels, int numChannels, int numSamples, bool on, float thresholdDb) noexcept;

    [[nodiscard]] const float* curve() const noexcept { return gainCurve.data(); }
    [[nodiscard]] int validSamples() const noexcept { return valid; }
    [[nodiscard]] float lastGain() const noexcept { return last; }
    [[nodiscard]] float displayGain() const noexcept { return display; }
    [[nodiscard]] bool isOpen() const noexcept { return motion.open; }

private:
    [[nodiscard]] float idleUpdate (int numSamples, bool on, float thresholdDb) noexcept;
    /** What the gate carries from one sample to the next; the loops work on a local copy. */
    struct Motion
    {
        float envelope = 0.0f;
        float gateGain = 0.0f;
        float enable = 0.0f;
        int holdCounter = 0;
        bool open = false;

        bool operator== (const Motion&) const = default;
    };

    /** The open and close levels of a threshold, worked out again only when it changes. */
    void updateLevels (float thresholdDb) noexcept;
    void stepState (Motion& m, float level, bool on) const noexcept;
    /** Keeps a block's end state (a spent envelope flushed to zero) and shows its gain. */
    void keepMotion (Motion m) noexcept;
    /** The side-chain, the state and the curve over a block of N channels. */
    template <int N>
    void runCurve (const float* const* channels, int numSamples, bool on) noexcept;

    GateSettings settings;
    float attackCoef = 0.0f, releaseCoef = 0.0f;
    int holdSamples = 0;
    float sidechainPole = 0.0f, floorGain = 0.0f, rampUp = 0.0f, decayFactor = 0.0f, fadeStep = 0.0f;
    float levelsThresholdDb = std::numeric_limits<float>::quiet_NaN(), openLevel = 0.0f, closeLevel = 0.0f;

    Motion motion;
    float previousInput[2] {}, previousOutput[2] {};
    int channelsUsed = 0;
    float last = 1.0f, display = 0.0f;
    std::vector<float> gainCurve;
    int valid = 0;
    int maxChannels = 0;
    double sampleRate = 48000.0;
    bool prepared = false;
};
} // namespace meridian::dsp
