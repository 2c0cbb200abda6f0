/*
 * Keeps the newest 32768 input samples in a ring that one thread fills while another copies from
 * it without blocking it. push does all its stores between beginWrite and endWrite of the sequence
 * lock; copyNewest notes the counter, copies, and starts over if the counter has moved meanwhile.
 * Pushes must not overlap each other, because push loads the index and total first and stores them
 * back later.
 */
#include "dsp/tuner/TunerFeed.h"

#include <algorithm>
#include <thread>

namespace meridian
{
namespace
{
// The reader gives up after the fourth overlapped copy, so a busy writer cannot hold it in the
// loop.
constexpr int snapshotAttempts = 4;
}

TunerFeed::TunerFeed() noexcept
{
    clear();
}

void TunerFeed::clear() noexcept
{
    for (auto& slot : ring)
        slot.store (0.0f, std::memory_order_relaxed);
    writeIndex.store (0, std::memory_order_relaxed);
    written.store (0, std::memory_order_relaxed);
    pending.store (0, std::memory_order_relaxed);
    sequence.clear();
}

void TunerFeed::push (const float* samples, int numSamples) noexcept
{
    // Returning before beginWrite leaves the counter alone, so an empty block does not make
    // hasData true.
    if (samples == nullptr || numSamples <= 0)
        return;

    sequence.beginWrite();
    const auto total = written.load (std::memory_order_relaxed);
    const auto length = static_cast<std::uint32_t> (numSamples);
    SequenceLock::publish (pending, total + length);

    // Only the newest ringSize samples of a long block can survive in the ring.
    const int skipped = numSamples > ringSize ? numSamples - ringSize : 0;
    // Starting skipped slots ahead keeps every sample in slot position % ringSize, which sampleAt
    // relies on. With the index at 32000 and a block of 40000, skipped is 7232 and writing starts
    // at slot 6464, where the index also ends.
    int index = static_cast<int> ((static_cast<std::uint32_t> (writeIndex.load (std::memory_order_relaxed))
                                   + static_cast<std::uint32_t> (skipped)) % ringSize);
    for (int i = skipped; i < numSamples; ++i)
    {
        SequenceLock::publish (ring[static_cast<std::size_t> (index)], samples[i]);
        index = index + 1 == ringSize ? 0 : index + 1;
    }

    SequenceLock::publish (writeIndex, static_cast<std::int32_t> (index));
    SequenceLock::publish (written, total + length);
    sequence.endWrite();
}

bool TunerFeed::copySnapshot (float* destination) const noexcept { return copyNewest (destination, ringSize); }

bool TunerFeed::copyNewest (float* destination, int count) const noexcept
{
    const auto length = static_cast<std::size_t> (std::clamp (count, 0, ringSize));
    for (int attempt = 1;; ++attempt)
    {
        const auto start = sequence.readBegin();
        // The write index is the oldest slot, one past the newest sample.
        const auto end = static_cast<std::size_t> (SequenceLock::peek (writeIndex));
        // Adding ringSize first keeps the unsigned difference from going below zero. With end 100
        // and length 300, first is 32568: the first loop copies 200 slots up to the ring's end and
        // the second 100 from slot 0.
        const auto first = (end + ringSize - length) % ringSize;
        std::size_t out = 0;
        for (std::size_t i = first; out < length && i < ringSize; ++i)
            destination[out++] = SequenceLock::peek (ring[i]);
        for (std::size_t i = 0; out < length; ++i)
            destination[out++] = SequenceLock::peek (ring[i]);

        if (sequence.isUnchanged (start))
            return true;
        if (attempt == snapshotAttempts)
            return false;
        std::this_thread::yield();
    }
}
} // namespace meridian
