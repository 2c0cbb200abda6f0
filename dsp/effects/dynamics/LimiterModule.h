#pragma once

#include "dsp/effects/dynamics/detail/DecibelGains.h"
#include "dsp/effects/plumbing/PolyphaseOversampler.h"
#include "dsp/effects/plumbing/StageSpec.h"

#include <atomic>
#include <limits>
#include <vector>

namespace meridian::dsp
{
struct LimiterSettings
{
    double thresholdDb = -1.3;
    double recoveryMs = 60.0;
};

/** Settings for a limiter_ceiling value: threshold 1 dB under the ceiling. */
[[nodiscard]] LimiterSettings limiterSettingsForCeiling (float ceilingDb) noexcept;

/** Output limiter: 4x oversampled look-ahead peak limiter over all channels together.
    The gain follows a deeper need at once and recovers with 60 ms in dB; a lowered
    threshold glides in 2 ms. Unprepared it does nothing and reports no latency. */
class limiterModule
{
public:
    [[nodiscard]] bool prepare (const StageSpec& spec, const LimiterSettings& settings);
    void setParameters (const LimiterSettings& settings) noexcept;
    void reset() noexcept;
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    /** Round trip of the oversampler plus the look-ahead, base-rate samples. */
    [[nodiscard]] int latencySamples() const noexcept { return latency.load (std::memory_order_relaxed); }
    [[nodiscard]] bool isPrepared() const noexcept { return prepared; }
    [[nodiscard]] double currentThresholdDb() const noexcept { return currentThreshold; }
    /** The gain applied at the end of the last block, in dB (0 or below). */
    [[nodiscard]] float gainReductionDb() const noexcept { return gainDb; }

private:
    void limitPiece (float* const* upPointers, int numChannels, int highN) noexcept;
    [[nodiscard]] bool passQuietPiece (float* const* upPointers, int numChannels, int highN) noexcept;
    /** The delay lines over a piece: each sample out of the line times its gain (null: unity). */
    void passThroughDelay (float* const* upPointers, int numChannels, int highN, const float* gains) noexcept;
    /** Each sample's running maximum over the window, from the kept peaks and the piece's. */
    void findWindowMaxima (int highN) noexcept;
    /** Keeps the newest window - 1 peaks in front of the next piece's. */
    void keepNewestPeaks (int highN) noexcept;
    [[nodiscard]] float* piecePeaks() noexcept { return recentPeaks.data() + (window - 1); }

    polyphaseOversampler oversampler;
    int channels = 0, lookAhead = 0, window = 0, delay = 0, maxPiece = 0;
    double glideCoef = 0.0;
    double sampleRateHz = 48000.0;
    float recoveryCoef = 0.0f;
    double targetThreshold = -1.3, currentThreshold = -1.3;
    double quietBelow = 0.0, quietBelowFor = std::numeric_limits<double>::quiet_NaN(); // peak needing no reduction
    float gainDb = 0.0f;
    std::vector<float> up;          // channels x (4 * maxPiece)
    std::vector<float> delayLines;  // channels x delay
    int delayIndex = 0;
    // Each high-rate sample's peak over the channels: the last window - 1 of earlier pieces
    // (zeros after a reset), then the piece's.
    std::vector<float> recentPeaks;
    std::vector<float> suffixMaxima; // scratch of the running maximum
    std::vector<float> windowMaxima; // each sample's running maximum, then its gain
    detail::DecibelGainKernel decibelGains = &detail::decibelGainsPlain;
    int channelsLastCall = -1;
    bool resetPending = true;
    bool prepared = false;
    std::atomic<int> latency { 0 };
};

/** Dry path for the limiter's on/off crossfade: the input delayed by the latency. */
class LimiterBypassRing
{
public:
    void prepare (int latencySamples, int channels);
    /** out null: delays in place. */
    void delay (float* const* channels, int numChannels, int numSamples, float* const* out = nullptr) noexcept;

private:
    std::vector<float> ring;
    int length = 0, channelCount = 0, writePosition = 0;
};
} // namespace meridian::dsp
