#pragma once

#include "dsp/chain/StageClock.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace meridian::dsp
{
/** The load report's figures: per timing slot a moving average and a peak in percent of the
    block's duration, overruns, a 360-entry history (one entry per 1/30 s) and the smoothed
    wall-clock load of whole calls. Written by the audio thread; the reader tolerates a
    half-updated read and may reset the peaks. */
struct LoadFigures
{
    static constexpr int historyLength = 360;

    std::array<std::atomic<float>, timingSlotCount> stageLoadAverage {};
    std::array<std::atomic<float>, timingSlotCount> stageLoadPeak {};
    std::atomic<std::uint32_t> overrunCount { 0 };
    std::array<std::atomic<float>, historyLength> loadHistory {};
    std::atomic<int> loadHistoryIndex { 0 };
    std::atomic<float> blockLoad { 0.0f };

    /** Audio thread, once per call: folds in the call's slots; `wallSeconds` is the call's
        elapsed high-resolution time. */
    void update (const StageClock& clock, int numSamples, double sampleRate, double wallSeconds) noexcept;
    /** Any time audio is stopped: back to zero. */
    void reset() noexcept;
    /** Any thread, audio running: zeroes the peaks, the overruns and the history by atomic
        exchange; the averages and the history index stay. */
    void clearPeaks() noexcept;

private:
    float historyPeak = 0.0f; // audio thread
    int historySamples = 0;
};
} // namespace meridian::dsp
