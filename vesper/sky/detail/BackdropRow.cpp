#include "vesper/sky/detail/BackdropRow.h"

#include <cstring>

#include <immintrin.h>

namespace meridian::vesper::detail
{
namespace
{
// A sample's value in levels: (upper + (lower - upper) * down) * 255, in this order in both forms.
inline __m128 sampleAt (const BackdropRow& row, int k, __m128 down, __m128 full) noexcept
{
    const auto t = _mm_loadu_ps (row.upper + (size_t) k * 4);
    return _mm_mul_ps (_mm_add_ps (t, _mm_mul_ps (_mm_sub_ps (_mm_loadu_ps (row.lower + (size_t) k * 4), t), down)), full);
}
} // namespace

// The wide form's steps; a lambda would not take the target.
__attribute__ ((target ("avx2"))) inline __m256 widePair (const float* upper, const float* lower, int k, __m256 down, __m256 full) noexcept
{
    const auto t = _mm256_loadu_ps (upper + (size_t) k * 4);
    return _mm256_mul_ps (_mm256_add_ps (t, _mm256_mul_ps (_mm256_sub_ps (_mm256_loadu_ps (lower + (size_t) k * 4), t), down)), full);
}

__attribute__ ((target ("avx2"))) inline __m256i wideLevels (__m256 value, __m256 offsets, __m256 full) noexcept
{
    return _mm256_cvttps_epi32 (_mm256_min_ps (_mm256_add_ps (value, offsets), full));
}

__attribute__ ((target ("avx2"))) inline __m256 wideMix (__m256 weightA, __m256 a, __m256 weightB, __m256 b) noexcept
{
    return _mm256_add_ps (_mm256_mul_ps (weightA, a), _mm256_mul_ps (weightB, b));
}

__attribute__ ((target ("avx2"))) int BackdropRow::spreadWide() const noexcept
{
    // Eight pixels a pass from samples k .. k + 4, two samples a register: [k | k+1] and
    // [k+1 | k+2] give pixels [x | x+2] and [x+1 | x+3]. No multiply is fused with its add,
    // so every lane has the plain form's bits.
    const auto down256 = _mm256_set1_ps (down), full = _mm256_set1_ps (255.0f);
    const auto near = _mm256_set1_ps (0.75f), far = _mm256_set1_ps (0.25f);
    const auto evenOffsets = _mm256_setr_m128 (_mm_set1_ps (dither[0]), _mm_set1_ps (dither[2]));
    const auto oddOffsets = _mm256_setr_m128 (_mm_set1_ps (dither[1]), _mm_set1_ps (dither[3]));
    const auto dropSpare = _mm256_setr_epi8 (0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,
                                             0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int x = 0;
    // Each sample is blended once: a pass blends k + 2 .. k + 5 and takes k, k + 1 from the
    // pass before; the pairs across take one half from each side.
    auto ab = width >= 10 ? widePair (upper, lower, 0, down256, full) : _mm256_setzero_ps();
    // Each store's last four bytes land on the next pixels, which are written after.
    for (; x + 10 <= width; x += 8)
    {
        const int k = x / 2;
        const auto cd = widePair (upper, lower, k + 2, down256, full), ef = widePair (upper, lower, k + 4, down256, full);
        const auto bc = _mm256_permute2f128_ps (ab, cd, 0x21), de = _mm256_permute2f128_ps (cd, ef, 0x21);
        const auto first = _mm256_packs_epi32 (wideLevels (wideMix (near, ab, far, bc), evenOffsets, full),
                                               wideLevels (wideMix (far, ab, near, bc), oddOffsets, full));
        const auto second = _mm256_packs_epi32 (wideLevels (wideMix (near, cd, far, de), evenOffsets, full),
                                                wideLevels (wideMix (far, cd, near, de), oddOffsets, full));
        // Lanes hold pixels 0 1 4 5 | 2 3 6 7; put them in order, then drop the spare bytes.
        const auto ordered = _mm256_permute4x64_epi64 (_mm256_packus_epi16 (first, second), _MM_SHUFFLE (3, 1, 2, 0));
        const auto bytes = _mm256_shuffle_epi8 (ordered, dropSpare);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (line + (size_t) x * 3), _mm256_castsi256_si128 (bytes));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (line + (size_t) (x + 4) * 3), _mm256_extracti128_si256 (bytes, 1));
        ab = ef;
    }
    return x;
}

void BackdropRow::spread (bool wide) const noexcept
{
    const auto down128 = _mm_set1_ps (down), full = _mm_set1_ps (255.0f);
    const auto near = _mm_set1_ps (0.75f), far = _mm_set1_ps (0.25f);
    const auto zero = _mm_setzero_si128();
    const auto dropSpare = _mm_setr_epi8 (0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m128 offsets[4] { _mm_set1_ps (dither[0]), _mm_set1_ps (dither[1]), _mm_set1_ps (dither[2]), _mm_set1_ps (dither[3]) };
    const auto levels = [&] (int x, __m128 value) { return _mm_cvttps_epi32 (_mm_min_ps (_mm_add_ps (value, offsets[x & 3]), full)); };
    const auto nearA = [&] (__m128 a, __m128 b) { return _mm_add_ps (_mm_mul_ps (near, a), _mm_mul_ps (far, b)); };
    const auto nearB = [&] (__m128 a, __m128 b) { return _mm_add_ps (_mm_mul_ps (far, a), _mm_mul_ps (near, b)); };
    const auto put = [&] (int x, __m128 value)
    {
        const auto bytes = _mm_packus_epi16 (_mm_packs_epi32 (levels (x, value), zero), zero);
        const auto word = (uint32_t) _mm_cvtsi128_si32 (bytes);
        std::memcpy (line + (size_t) x * (size_t) pixelStride, &word, 3);
    };

    int x = 0;
    if (pixelStride == 3)
    {
        if (wide)
            x = spreadWide();
        // Four pixels a store; its last four bytes land on the next two, which are written after.
        for (; x + 6 <= width; x += 4)
        {
            const int k = x / 2;
            const auto a = sampleAt (*this, k, down128, full), b = sampleAt (*this, k + 1, down128, full), c = sampleAt (*this, k + 2, down128, full);
            const auto bytes = _mm_packus_epi16 (_mm_packs_epi32 (levels (x, nearA (a, b)), levels (x + 1, nearB (a, b))),
                                                 _mm_packs_epi32 (levels (x + 2, nearA (b, c)), levels (x + 3, nearB (b, c))));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (line + (size_t) x * 3), _mm_shuffle_epi8 (bytes, dropSpare));
        }
    }
    for (; x < width; x += 2)
    {
        const auto a = sampleAt (*this, x / 2, down128, full), b = sampleAt (*this, x / 2 + 1, down128, full);
        put (x, nearA (a, b));
        if (x + 1 < width)
            put (x + 1, nearB (a, b));
    }
}
} // namespace meridian::vesper::detail
