#pragma once

#include <cstdint>
#include <limits>

namespace meridian::vesper::detail
{
/** The 48-bit linear congruential generator the glass wear is drawn from: the same sequence for
    the same seed on every run and platform, so the cached art is identical at every scale. */
class WearRandom
{
public:
    explicit WearRandom (int64_t seed) noexcept : state ((uint64_t) seed & mask) {}

    /** Bits 16 to 47 of the next state. */
    int32_t nextInt() noexcept
    {
        state = (state * 0x5DEECE66Dull + 11u) & mask;
        return (int32_t) (uint32_t) (state >> 16);
    }

    /** 0 ≤ result < n for n > 0. */
    int nextInt (int n) noexcept { return (int) (((uint64_t) (uint32_t) nextInt() * (uint64_t) n) >> 32); }

    /** In [0, 1): an unsigned draw over 2^32; the one draw that rounds up to 1 gives the float below 1. */
    float nextFloat() noexcept
    {
        const float result = (float) (uint32_t) nextInt() / 4294967296.0f;
        return result >= 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : result;
    }

private:
    static constexpr uint64_t mask = (uint64_t { 1 } << 48) - 1;
    uint64_t state;
};
} // namespace meridian::vesper::detail
