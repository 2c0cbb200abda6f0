#pragma once

#include "dsp/tuner/LevelHistory.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace meridian
{
class TunerFeed;

/** The needle tuner: the pitch of the live input by normalised autocorrelation on a low-passed
    copy decimated to about 12 kHz, refined over several periods and read an octave up when the
    period has no fundamental under it (a power chord); a median over the last five ticks and a
    smoothed cents offset; and the input level that drives the level history and the hum flag. Message thread only; prepare allocates, the tick does not.
    No pitch (silence, below the floor, unclear period) holds the last median for 700 ms. */
class NeedleTracker
{
public:
    static constexpr int snapshotSize = 32768;
    static constexpr int frameSize = 3072;
    static constexpr int historySize = 5;

    struct Analysis
    {
        std::optional<float> pitchHz;
        std::optional<double> level;
    };

    NeedleTracker();

    /** Filters and working arrays for the device's sample rate (Hz, > 0); clears the readings. */
    void prepare (double sampleRate);

    /** Takes the snapshot and finds this tick's pitch and its 100 ms level. Call only prepared. */
    [[nodiscard]] Analysis analyse (const TunerFeed& feed);

    /** Pitch history, median and cents; then the level history and hum flag. */
    void publish (const Analysis& analysis, std::uint32_t nowMs);

    // Settings (message thread).
    double lowestHz = 40.0;
    double floorAmplitude = 0.001;
    double workRate = 48000.0;
    int decimation = 4;
    double preparedRate = 0.0;

    // Published for the tuner face (message thread).
    float referenceHz = 440.0f;
    float frequencyHz = 0.0f;
    float cents = 0.0f;
    std::int32_t humHz = 0;

    LevelHistory levels;

private:
    struct Section
    {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    };

    /** The first snapshot sample the filters read. */
    [[nodiscard]] int filterStart() const noexcept;
    [[nodiscard]] bool isSilentFrom (int start) const noexcept;
    void decimate();
    [[nodiscard]] std::optional<float> findPitch (double fd);
    [[nodiscard]] double correctOctave (double pitchHz, double fd) noexcept;
    [[nodiscard]] double normalisedCorrelation (int lag) const noexcept;
    void appendPitch (std::optional<float> pitch, std::uint32_t nowMs);

    std::array<Section, 2> lowpass {};
    std::vector<float> decimated;
    std::vector<float> nsdf;
    std::vector<double> energy;
    std::vector<double> refine;
    std::vector<float> window;  // Hann window of the frame's length
    std::vector<float> pitchHistory;
    std::vector<float> sorted;
    std::uint32_t lastPitchMs = 0;
    std::vector<float> snapshot; // the ring, oldest first; fresh from the first sample analyse reads
};
} // namespace meridian
