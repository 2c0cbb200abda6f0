#pragma once

#include <cstdint>

namespace meridian::vesper::detail
{
/** One device row of the CPU sky's backdrop, spread from two rows of its half-resolution grid:
    device pixels 2k and 2k + 1 lie a quarter and three quarters of the way from sample k to
    k + 1 across, and `down` of the way from the upper grid row to the lower; a 4 × 4 ordered
    dither keeps the near-black gradients from banding. The wide (AVX2) form writes the same
    bytes as the plain one; it is the caller's to know the CPU runs it. */
struct BackdropRow
{
    const float* upper = nullptr; // grid samples of 4 floats: blue, green, red, spare, 0..1
    const float* lower = nullptr;
    float down = 0.25f;           // 0.25 on even device rows, 0.75 on odd ones
    const float* dither = nullptr; // the row's four offsets in levels, by x & 3
    uint8_t* line = nullptr;       // width pixels of pixelStride bytes, blue first
    int width = 0, pixelStride = 3;

    void spread (bool wide) const noexcept;

private:
    int spreadWide() const noexcept;
};
} // namespace meridian::vesper::detail
