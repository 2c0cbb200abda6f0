#pragma once

#include <atomic>
#include <cstdint>

namespace meridian
{
/** Hands data from one writer thread to readers that never block it (a sequence lock).

    The writer brackets every write with beginWrite and endWrite, so the counter is odd while
    it writes. A reader notes readBegin before copying and asks isUnchanged after it: a copy
    taken while the counter was odd or moved may be torn, and the reader retries it.
    Shared data are atomics written with publish and read with peek (release stores and
    acquire loads: plain moves on x86), which keeps a torn copy defined and detectable. */
class SequenceLock
{
public:
    /** Writer thread (audio). */
    void beginWrite() noexcept { counter.fetch_add (1, std::memory_order_acq_rel); }
    void endWrite() noexcept { counter.fetch_add (1, std::memory_order_release); }

    /** Reader thread (message). */
    [[nodiscard]] std::uint32_t readBegin() const noexcept { return counter.load (std::memory_order_acquire); }
    [[nodiscard]] bool isUnchanged (std::uint32_t start) const noexcept
    {
        return (start & 1u) == 0 && counter.load (std::memory_order_acquire) == start;
    }

    /** Writes begun so far, twice per finished write; 0 until the first write. */
    [[nodiscard]] std::uint32_t count() const noexcept { return counter.load (std::memory_order_acquire); }
    void clear() noexcept { counter.store (0, std::memory_order_release); }

    template <typename T>
    static void publish (std::atomic<T>& target, T value) noexcept
    {
        target.store (value, std::memory_order_release);
    }

    template <typename T>
    [[nodiscard]] static T peek (const std::atomic<T>& source) noexcept
    {
        return source.load (std::memory_order_acquire);
    }

private:
    std::atomic<std::uint32_t> counter { 0 };
    static_assert (std::atomic<std::uint32_t>::is_always_lock_free);
    static_assert (std::atomic<float>::is_always_lock_free);
};
} // namespace meridian
