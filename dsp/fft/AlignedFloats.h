#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>

namespace meridian::dsp
{
/** A zero-initialised float array on a 64-byte boundary. resize keeps the storage when it
    is large enough, so a buffer sized once can be refilled without allocating. */
class AlignedFloats
{
public:
    static constexpr std::size_t alignment = 64;

    AlignedFloats() noexcept = default;
    explicit AlignedFloats (std::size_t initialCount) { resize (initialCount); }
    ~AlignedFloats() { release(); }

    AlignedFloats (AlignedFloats&& other) noexcept
        : storage (std::exchange (other.storage, nullptr)),
          count (std::exchange (other.count, 0)),
          capacity (std::exchange (other.capacity, 0))
    {
    }

    AlignedFloats& operator= (AlignedFloats&& other) noexcept
    {
        if (this != &other)
        {
            release();
            storage = std::exchange (other.storage, nullptr);
            count = std::exchange (other.count, 0);
            capacity = std::exchange (other.capacity, 0);
        }
        return *this;
    }

    AlignedFloats (const AlignedFloats&) = delete;
    AlignedFloats& operator= (const AlignedFloats&) = delete;

    /** Sets the size and zeroes every value; allocates only when the capacity is too small.
        Throws std::bad_alloc when memory runs out (the buffer is then empty). */
    void resize (std::size_t newCount)
    {
        if (newCount > capacity)
        {
            release();
            storage = static_cast<float*> (::operator new (newCount * sizeof (float), std::align_val_t { alignment }));
            capacity = newCount;
        }
        count = newCount;
        std::fill (storage, storage + count, 0.0f);
    }

    /** Drops the values and the storage. */
    void release() noexcept
    {
        if (storage != nullptr)
            ::operator delete (storage, std::align_val_t { alignment });
        storage = nullptr;
        count = capacity = 0;
    }

    void clear() noexcept { std::fill (storage, storage + count, 0.0f); }

    [[nodiscard]] float* data() noexcept { return storage; }
    [[nodiscard]] const float* data() const noexcept { return storage; }
    [[nodiscard]] std::size_t size() const noexcept { return count; }
    [[nodiscard]] bool empty() const noexcept { return count == 0; }
    float& operator[] (std::size_t i) noexcept { return storage[i]; }
    const float& operator[] (std::size_t i) const noexcept { return storage[i]; }

private:
    float* storage = nullptr;
    std::size_t count = 0;
    std::size_t capacity = 0;
};
} // namespace meridian::dsp
