#pragma once

#include "dsp/effects/plumbing/ParameterSnapshot.h"
#include "dsp/effects/filters/SvfSection.h"
#include "dsp/effects/plumbing/StageSpec.h"

namespace meridian::dsp
{
struct OctaveSettings
{
    float octaveLevel = 1.25f;      // 0..2
    float doubleOctaveLevel = 0.0f; // 0..2
    float toneHz = 120.0f;          // 30..2000
    float lowCutHz = 25.0f;         // 10..80
    float floorDb = -50.0f;         // -90..-20

    bool operator== (const OctaveSettings&) const = default;
};

/** Analogue-style octave divider: tracks the band-limited mono sum's period with a
    hysteresis zero-crossing detector, toggles flip-flops one and two octaves down and
    adds the filtered square waves, at the input's recent peak level, to every channel.
    Asleep (no cost) while both levels are 0. Audio thread for process. */
class octaveDivider
{
public:
    octaveDivider() noexcept;

    /** False for a rate outside 8..768 kHz or no block; one or two channels. */
    [[nodiscard]] bool prepare (const StageSpec& spec) noexcept;
    /** Tracker, voices and envelope back to rest, asleep; the settings stay. */
    void reset() noexcept;
    void setSettings (const OctaveSettings& settings) noexcept;
    /** Adds the octave to the first numChannels channels; 0 channels runs on silence. */
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    [[nodiscard]] bool isAsleep() const noexcept { return asleep; }
    [[nodiscard]] bool isReady() const noexcept { return ready; }

private:
    struct LinearRamp
    {
        float start = 0.0f, target = 0.0f;
        int counter = 0, length = 1;
        float step = 1.0f;
        [[nodiscard]] float value() const noexcept
        {
            return counter < length ? start + static_cast<float> (counter) * step * (target - start) : target;
        }
        float advance() noexcept
        {
            if (counter < length)
                ++counter;
            return value();
        }
        [[nodiscard]] bool finished() const noexcept { return counter >= length; }
        void setLength (int n) noexcept
        {
            length = n < 1 ? 1 : n;
            step = 1.0f / static_cast<float> (length);
        }
        void retarget (float newTarget) noexcept
        {
            start = value();
            target = newTarget;
            counter = 0;
        }
        void jump() noexcept { counter = length; }
    };

    void resetTracker() noexcept;
    void clearVoices() noexcept;
    void updateVoiceFilters() noexcept;
    void updateFloor() noexcept;
    [[nodiscard]] bool isSilent() const noexcept;
    void flushAtGrid() noexcept;
    [[nodiscard]] float tick (float x) noexcept;

    SvfSection bandHighpass, bandLowpass, toneLowpass1, toneLowpass2, lowCutHighpass1, lowCutHighpass2;
    LinearRamp octaveLevel, doubleOctaveLevel, inputFade, toneLog2, lowCutLog2;
    float attackMs = 10.0f, releaseMs = 100.0f;
    float attackCoef = 0.0f, releaseCoef = 0.0f;
    float envelope = 0.0f;
    bool rmsMode = true;
    float floorDb = -50.0f, floorLevel = 0.0f, holdLevel = 0.0f, minimumThreshold = 0.0f;
    int minPeriod = 1, maxPeriod = 1, rampLength = 1, holdLength = 1, windowLength = 1;
    double sampleRate = 44100.0;
    float bandCoef = 0.0f, peakDecay = 0.0f, riseCoef = 0.0f, fallCoef = 0.0f, dcCoef = 0.0f, triggerDecay = 0.0f;

    // Tracker
    float smoothed = 0.0f, smoothedPrevious = 0.0f;
    float positivePeak = 0.0f, negativePeak = 0.0f, periodPeak = 0.0f;
    float latchedAmplitude = 0.0f, amplitude = 0.0f;
    float flipFlop1 = -1.0f, flipFlop2 = -1.0f;
    float dcTracker = 0.0f, triggerPeak = 0.0f;
    float windowPeak = 0.0f, lastWindowPeak = 0.0f;
    int windowCounter = 0;
    int schmitt = 0;
    bool upFlag = false, downFlag = false;
    int previousPeriod = 0, lastPeriod = 0;
    int periodEstimate = 0, timeout = 0, acceptWindow = 0;
    int sinceFlip = 0;
    int lockState = 0;
    int negativeHalves = 0;
    bool negativeSeen = false;
    bool armed = false;
    bool gateOpen = false;
    int gateHold = 0;
    int outputRamp = 0;
    bool voicesCleared = true;

    int gridPosition = 0;
    bool asleep = true, initialised = false, ready = false;
    int maxChannels = 1;
};

/** Settings for an octave amount, tone and the gate that sets the tracking floor. */
[[nodiscard]] OctaveSettings octaveSettingsFor (float amount, float toneHz, bool gateOn, float gateThresholdDb) noexcept;
[[nodiscard]] OctaveSettings octaveSettingsFromSnapshot (const ParameterSnapshot& snapshot) noexcept;
} // namespace meridian::dsp
