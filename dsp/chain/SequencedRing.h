#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace meridian::dsp
{
/** A fixed ring of numbered entries that one audio-thread writer fills and message-thread
    readers walk by sequence number without locking. Each entry holds its sequence number,
    `Lanes` values and a flag; an entry being overwritten reads as absent, never torn.
    The writer allocates nothing: every store is an atomic store. */
template <typename Value, int Lanes, int Capacity>
class SequencedRing
{
public:
    static constexpr int capacity = Capacity;
    static constexpr int lanes = Lanes;

    struct Entry
    {
        std::int32_t sequence = -1;
        std::array<Value, Lanes> values {};
        bool flag = false;
    };

    /** Audio thread: writes entry number `written()` and publishes it. */
    void push (const std::array<Value, Lanes>& values, bool flag) noexcept
    {
        const auto sequence = count.load (std::memory_order_relaxed);
        auto& slot = slots[static_cast<std::size_t> (sequence % Capacity)];
        slot.sequence.store (-1, std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_release);
        for (int lane = 0; lane < Lanes; ++lane)
            slot.values[static_cast<std::size_t> (lane)].store (values[static_cast<std::size_t> (lane)], std::memory_order_relaxed);
        slot.flag.store (flag, std::memory_order_relaxed);
        slot.sequence.store (sequence, std::memory_order_release);
        count.store (sequence + 1, std::memory_order_release);
    }

    /** Forgets every entry; only while no reader or writer runs (prepare). */
    void clear() noexcept
    {
        for (auto& slot : slots)
            slot.sequence.store (-1, std::memory_order_relaxed);
        count.store (0, std::memory_order_release);
    }

    /** Entries written so far; entry s lives while s >= written() - capacity. Any thread. */
    [[nodiscard]] std::int32_t written() const noexcept { return count.load (std::memory_order_acquire); }

    /** Copies entry `sequence` into `out`; false when it was not written yet or is already
        overwritten (or being overwritten). Any thread. */
    [[nodiscard]] bool read (std::int32_t sequence, Entry& out) const noexcept
    {
        if (sequence < 0)
            return false;
        const auto& slot = slots[static_cast<std::size_t> (sequence % Capacity)];
        if (slot.sequence.load (std::memory_order_acquire) != sequence)
            return false;
        for (int lane = 0; lane < Lanes; ++lane)
            out.values[static_cast<std::size_t> (lane)] = slot.values[static_cast<std::size_t> (lane)].load (std::memory_order_relaxed);
        out.flag = slot.flag.load (std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_acquire);
        if (slot.sequence.load (std::memory_order_relaxed) != sequence)
            return false;
        out.sequence = sequence;
        return true;
    }

    /** The oldest entry still held (0 until the ring wrapped). */
    [[nodiscard]] std::int32_t oldest() const noexcept
    {
        const auto n = written();
        return n > Capacity ? n - Capacity : 0;
    }

private:
    struct Slot
    {
        std::atomic<std::int32_t> sequence { -1 };
        std::array<std::atomic<Value>, Lanes> values {};
        std::atomic<bool> flag { false };
    };

    std::array<Slot, Capacity> slots {};
    std::atomic<std::int32_t> count { 0 };

    static_assert (std::atomic<Value>::is_always_lock_free);
    static_assert (std::atomic<std::int32_t>::is_always_lock_free);
};
} // namespace meridian::dsp
