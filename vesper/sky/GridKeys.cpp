/*
 * Blends rows of a slowly changing grid from stored copies made at spaced moments. serve places t
 * between two finished keys and makes a share of a third; row then mixes the two at the fraction
 * serve left behind. Keys change roles by swapping indices, so no grid is copied. One key's rows
 * can come from the `make` of several calls, so whatever else shapes the picture must stay the
 * same until reset.
 */
#include "vesper/sky/GridKeys.h"

#include "dsp/math/CpuFeatures.h"

#include <algorithm>

#include <immintrin.h>

namespace meridian::vesper
{
namespace
{
// A lambda would not take the target.
__attribute__ ((target ("avx2"))) inline __m256 wideFloats (const uint16_t* at) noexcept
{
    return _mm256_cvtepi32_ps (_mm256_cvtepu16_epi32 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (at))));
}

// The narrow form's sum, eight values a pass: no multiply is fused with its add.
__attribute__ ((target ("avx2"))) size_t blendWide (const uint16_t* a, const uint16_t* b, float* out, size_t count,
                                                     float from, float to) noexcept
{
    const auto weightA = _mm256_set1_ps (from), weightB = _mm256_set1_ps (to);
    size_t k = 0;
    for (; k + 8 <= count; k += 8)
        _mm256_storeu_ps (out + k, _mm256_add_ps (_mm256_mul_ps (wideFloats (a + k), weightA), _mm256_mul_ps (wideFloats (b + k), weightB)));
    // The count done, a multiple of 8, from which row's narrower loops go on: 22 floats give 16
    // here, then 4, then 2 singly.
    return k;
}
} // namespace

void GridKeys::reset (int rows, size_t rowFloats)
{
    rowCount = std::max (0, rows);
    floatsPerRow = rowFloats;
    for (auto& key : keys)
        key.grid.resize ((size_t) rowCount * floatsPerRow);
    fresh.resize (floatsPerRow);
    isServing = false;
    hasNext = false;
}

void GridKeys::start (Key& key, float t)
{
    key.t = t;
    key.made = 0;
}

void GridKeys::makeUpTo (Key& key, int rows, const MakeRow& make)
{
    const auto full = _mm_set1_ps (65535.0f), half = _mm_set1_ps (0.5f);
    // `made` outlasts the call, so a key resumes where its last share stopped.
    for (; key.made < std::min (rows, rowCount); ++key.made)
    {
        make (key.made, key.t, fresh.data());
        auto* kept = key.grid.data() + (size_t) key.made * floatsPerRow;
        size_t k = 0;
        for (; k + 4 <= floatsPerRow; k += 4)
        {
            const auto v = _mm_min_ps (_mm_max_ps (_mm_loadu_ps (fresh.data() + k), _mm_setzero_ps()), _mm_set1_ps (1.0f));
            const auto levels = _mm_cvttps_epi32 (_mm_add_ps (_mm_mul_ps (v, full), half));
            _mm_storel_epi64 (reinterpret_cast<__m128i*> (kept + k), _mm_packus_epi32 (levels, levels));
        }
        for (; k < floatsPerRow; ++k)
            kept[k] = (uint16_t) (std::clamp (fresh[k], 0.0f, 1.0f) * 65535.0f + 0.5f);
    }
}

// A fresh start makes two whole grids in one call. After that a share is rowCount / (steps - 1)
// rounded up: 100 rows over 8 steps make 15 a call, done in 7.
bool GridKeys::serve (float t, float span, float last, int steps, const MakeRow& make)
{
    // The negated test turns away a NaN span too; steps of 1 would divide by zero in the share
    // below.
    if (! (span > 0.0f) || rowCount < 1 || steps < 2)
        return isServing = false;
    if (isServing && t < keys[earlier].t)
        isServing = false;
    while (isServing && t > keys[later].t)
    {
        if (! hasNext || t > keys[next].t)
        {
            isServing = false; // past its keys: made again at t
            break;
        }
        // Finishes what the shares left, as this key is about to be blended. With keys at 0, 8 and
        // 16 and t = 9, the pair becomes 8 and 16, and the grid of 0 is reused for 24 unless that
        // is past `last`.
        makeUpTo (keys[next], rowCount, make);
        const auto done = earlier;
        earlier = later;
        later = next;
        next = done;
        hasNext = keys[later].t + span <= last;
        if (hasNext)
            start (keys[next], keys[later].t + span);
    }
    if (! isServing)
    {
        if (t + span > last)
            return false;
        start (keys[earlier], t);
        makeUpTo (keys[earlier], rowCount, make);
        start (keys[later], t + span);
        makeUpTo (keys[later], rowCount, make);
        hasNext = t + 2.0f * span <= last;
        if (hasNext)
            start (keys[next], t + 2.0f * span);
        isServing = true;
    }
    // The next key is done a call before the present can reach it.
    if (hasNext)
        makeUpTo (keys[next], keys[next].made + (rowCount + steps - 2) / (steps - 1), make);
    // Divides by the keys' real distance, since span may have changed after they were placed.
    fraction = std::clamp ((t - keys[earlier].t) / (keys[later].t - keys[earlier].t), 0.0f, 1.0f);
    return true;
}

void GridKeys::row (int row, float* out) const
{
    static const bool wide = dsp::CpuFeatures::hasAvx2Fma();
    GridKeys::row (row, out, wide);
}

void GridKeys::row (int row, float* out, bool wide) const
{
    const auto* a = keys[earlier].grid.data() + (size_t) row * floatsPerRow;
    const auto* b = keys[later].grid.data() + (size_t) row * floatsPerRow;
    constexpr float unit = 1.0f / 65535.0f;
    const auto toFloat = [] (const uint16_t* at)
    { return _mm_cvtepi32_ps (_mm_cvtepu16_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (at)))); };
    // The weights also undo the 16-bit scale: 65535 and 0 at fraction 0.25 give 0.75.
    const auto from = _mm_set1_ps (unit * (1.0f - fraction)), to = _mm_set1_ps (unit * fraction);
    size_t k = wide ? blendWide (a, b, out, floatsPerRow, unit * (1.0f - fraction), unit * fraction) : 0;
    for (; k + 4 <= floatsPerRow; k += 4)
        _mm_storeu_ps (out + k, _mm_add_ps (_mm_mul_ps (toFloat (a + k), from), _mm_mul_ps (toFloat (b + k), to)));
    for (; k < floatsPerRow; ++k)
        out[k] = unit * ((1.0f - fraction) * (float) a[k] + fraction * (float) b[k]);
}
} // namespace meridian::vesper
