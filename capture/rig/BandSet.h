#pragma once

#include <array>
#include <cstdint>

namespace quillmark::rigplayer
{
/** One second-order section, normalised by a0. */
struct BandCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

    friend bool operator== (const BandCoefficients&, const BandCoefficients&) = default;
};

/** One placement's cascade: `count` sections in use, the rest identity. */
struct BandSet
{
    static constexpr int maxBands = 24;

    std::int32_t count = 0;
    std::array<BandCoefficients, maxBands> bands {};
};
} // namespace quillmark::rigplayer
