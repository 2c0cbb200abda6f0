#pragma once

#include "dsp/effects/plumbing/StageSpec.h"

#include <array>
#include <atomic>

namespace meridian::dsp
{
/** Traces of the octave divider for the editor: the dry input and the added octave,
    decimated to about 48 kHz, in two rings of 16384 points. Silence stops the traces
    after a quarter second. Written on the audio thread; the write index is published
    with release order for a reader on another thread. */
class OctaveDisplayFeed
{
public:
    static constexpr int ringSize = 16384;

    void prepare (const StageSpec& spec) noexcept;
    /** dry: the first channel before the divider; processed: the same channel after it. */
    void add (const float* dry, const float* processed, int numSamples) noexcept;

    [[nodiscard]] int decimation() const noexcept { return factor; }
    [[nodiscard]] double traceRate() const noexcept { return rate; }
    [[nodiscard]] int quietLimit() const noexcept { return quietPoints; }
    [[nodiscard]] int writeIndex() const noexcept { return index.load (std::memory_order_acquire); }
    [[nodiscard]] const std::array<float, ringSize>& dryTrace() const noexcept { return dryRing; }
    [[nodiscard]] const std::array<float, ringSize>& octaveTrace() const noexcept { return octaveRing; }

private:
    std::array<float, ringSize> dryRing {};
    std::array<float, ringSize> octaveRing {};
    std::atomic<int> index { 0 };
    int factor = 1;
    double rate = 48000.0;
    int quietPoints = 1;
    int quietCounter = 2;
    int counted = 0;
    double drySum = 0.0, octaveSum = 0.0;
};
} // namespace meridian::dsp
