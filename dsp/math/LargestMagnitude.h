#pragma once

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace meridian::dsp
{
#if defined(__SSE2__)
/** |x| of four floats: their sign bits cleared. */
[[nodiscard]] inline __m128 magnitudes (__m128 x) noexcept
{
    return _mm_and_ps (x, _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff)));
}
#endif

/** The largest of `from` and every |x[i]|, a NaN passed over: what std::max (peak, std::abs (x[i]))
    finds sample by sample, eight samples at a time. */
[[nodiscard]] inline float largestMagnitude (const float* x, int n, float from = 0.0f) noexcept
{
    float peak = from;
    int i = 0;
#if defined(__SSE2__)
    // max (|x|, peak) keeps the peak where x is NaN.
    __m128 low = _mm_set1_ps (from), high = low;
    for (; i + 8 <= n; i += 8)
    {
        low = _mm_max_ps (magnitudes (_mm_loadu_ps (x + i)), low);
        high = _mm_max_ps (magnitudes (_mm_loadu_ps (x + i + 4)), high);
    }
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, _mm_max_ps (low, high));
    for (const float lane : lanes)
        peak = std::max (peak, lane);
#endif
    for (; i < n; ++i)
        peak = std::max (peak, std::abs (x[i]));
    return peak;
}
} // namespace meridian::dsp
