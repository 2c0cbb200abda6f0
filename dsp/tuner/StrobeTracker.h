#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace meridian
{
class TunerFeed;

/** One demodulator of the strobe: the input mixed with an oscillator at a multiple of the
    target note and smoothed by four complex one-pole stages; its phase turn between
    evaluations is the drift against the note. */
struct StrobeHarmonic
{
    std::uint8_t enabled = 0;
    double phase = 0.0;      // cycles, [0, 1)
    double increment = 0.0;  // cycles per sample, 0 when disabled
    double oscillatorRe = 1.0, oscillatorIm = 0.0;
    double stepRe = 1.0, stepIm = 0.0;
    std::array<double, 4> stageRe {};
    std::array<double, 4> stageIm {};
    double previousRe = 0.0, previousIm = 0.0;
    double magnitude = 0.0;
    std::int32_t settleCount = 0;
    std::uint8_t valid = 0;
    double drift = 0.0;  // cycles of the fundamental

    // Published for the tuner face (message thread).
    double strobePhase = 0.0;   // [0, 1)
    double driftRate = 0.0;     // cycles per second, scaled to an A4 target
    float relativeLevel = 0.0f; // 0..1 of the strongest valid harmonic
};

/** The strobe tuner: how fast the input drifts against oscillators at 1, 2 and 4 times the
    nearest note, as a mechanical strobe shows it. Runs on the message thread once per tuner
    tick over the full-rate samples the feed gained since the last tick (at most 24576; older
    ones and any the writer may have overwritten meanwhile are skipped). Drift rates are scaled
    by 440 / target, so one cents offset turns the display equally fast for every note. */
class StrobeTracker
{
public:
    static constexpr std::array<int, 3> multipliers { 1, 2, 4 };
    static constexpr int blockSize = 24576;

    StrobeTracker();

    /** New feed rate (Hz); allocates nothing, resets the analysis. */
    void prepare (double rate) noexcept;

    /** One tick in strobe mode: target from the needle's pitch and reference, then the samples. */
    void update (const TunerFeed& feed, float needleFrequencyHz, float needleReferenceHz, int floorDb) noexcept;

    /** Consumes n samples unanalysed: oscillators advance in phase, detectors clear. */
    void skip (std::uint32_t n) noexcept;

    double sampleRate = 0.0;
    double smoothing = 0.0;
    double targetHz = 0.0;
    double peakMagnitude = 0.0;
    double peakDecay = 1.0;
    double gateThreshold = 1.0e-6;
    double fastPower = 0.0;
    double peakPower = 0.0;
    double fastCoeff = 0.0;
    double groupEnergy = 0.0;
    double quietPower = 0.0;
    std::uint8_t gateOpen = 0;
    std::uint8_t quiet = 0;
    std::uint32_t loudSamples = 0;
    std::int32_t holdSamples = 0;
    std::int32_t targetNote = -1;  // MIDI note; published
    float targetReference = 0.0f;
    std::uint8_t hasPitch = 0;
    std::uint8_t resetPending = 1;
    std::uint8_t active = 0;  // published: the strobe display is in use
    std::uint32_t readTotal = 0;
    std::uint32_t sampleCounter = 0;
    std::int32_t settleSamples = 0;
    std::array<StrobeHarmonic, 3> harmonics {};

private:
    void resetState() noexcept;
    void chooseTarget (float frequencyHz, float referenceHz) noexcept;
    void retarget (int note, float referenceHz) noexcept;
    void clearDetectors() noexcept;
    void levelStep (double groupPower) noexcept;
    void analyseBlock (int count) noexcept;
    void publish (int count, const std::array<double, 3>& driftBefore) noexcept;

    std::vector<float> block;
};
} // namespace meridian
