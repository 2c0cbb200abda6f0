#pragma once

#include "dsp/effects/plumbing/StageSpec.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace meridian::dsp
{
/** A display tap: a ring of the newest 16384 samples and a snapshot of the newest 2^k of
    them, taken about 30 times a second while the reader has taken the last one. Written on
    the audio thread; the reader copies the snapshot and then clears `ready`. */
class SpectrumFeed
{
public:
    static constexpr int ringSize = 16384;
    static constexpr int maxExponent = 14;

    void prepare (const StageSpec& spec) noexcept;
    /** Appends n samples (null: zeros) and takes a snapshot of 2^exponent samples when due. */
    void push (const float* samples, int n, int exponent) noexcept;

    std::array<float, ringSize> snapshot {};
    std::atomic<int> snapshotSize { 0 };
    std::atomic<int> snapshotExponent { 0 };
    std::atomic<int> samplesBetween { 0 };
    std::atomic<bool> ready { false };

private:
    std::array<float, ringSize> ring {};
    std::uint64_t position = 0;
    std::uint64_t lastSnapshotAt = 0;
    int lastExponent = -1;
    int cadence = 1600;
};
} // namespace meridian::dsp
