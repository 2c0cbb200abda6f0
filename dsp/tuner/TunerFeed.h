#pragma once

#include "dsp/tuner/SequenceLock.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace meridian
{
/** The tuner's input ring: the audio thread appends channel 0 of every block, the message
    thread copies from it without ever making the writer wait.

    Each block is written inside the sequence lock: counter up, pending total stored, samples
    stored at the write index (wrapping at 32768), write index and total advanced, counter up.
    A block longer than the ring keeps only its newest 32768 samples. */
class TunerFeed
{
public:
    static constexpr int ringSize = 32768;

    TunerFeed() noexcept;

    /** Empties the ring; call while no block is being pushed. */
    void clear() noexcept;

    /** Audio thread: appends numSamples samples. No allocation, no lock. */
    void push (const float* samples, int numSamples) noexcept;

    // Reader side (message thread).

    /** True once a block has been pushed. */
    [[nodiscard]] bool hasData() const noexcept { return sequence.count() != 0; }

    /** Samples pushed since construction, wrapping at 2^32. */
    [[nodiscard]] std::uint32_t totalWritten() const noexcept { return SequenceLock::peek (written); }

    /** totalWritten plus the length of the block being written; stored before its samples. */
    [[nodiscard]] std::uint32_t pendingTotal() const noexcept { return SequenceLock::peek (pending); }

    /** The ring slot of the sample with the running number position (mod 32768). */
    [[nodiscard]] float sampleAt (std::uint32_t position) const noexcept
    {
        return SequenceLock::peek (ring[position % ringSize]);
    }

    /** Copies the whole ring into destination (32768 floats), oldest sample first. Retries a
        copy that a block write overlapped, a few times; returns false when the last try was
        still overlapped (its copy is kept: only its oldest samples may be newer than the rest). */
    bool copySnapshot (float* destination) const noexcept;

    /** The newest count samples (clamped to 0 ... 32768) into destination, oldest first, retried
        as copySnapshot's. */
    bool copyNewest (float* destination, int count) const noexcept;

private:
    SequenceLock sequence;
    std::array<std::atomic<float>, ringSize> ring;
    std::atomic<std::int32_t> writeIndex { 0 };
    std::atomic<std::uint32_t> written { 0 };
    std::atomic<std::uint32_t> pending { 0 };
};
} // namespace meridian
