// AVX2/FMA form of the convolver's direct head; chosen at run time.
#include "dsp/convolution/detail/HeadFir.h"

#include <immintrin.h>

namespace meridian::dsp::detail
{
namespace
{
// Two chains of fused multiply-adds, then the halves, the pairs and the last two added: the one
// order every output of this kernel is summed in.
float sumOf (__m256 acc0, __m256 acc1) noexcept
{
    const __m256 sum8 = _mm256_add_ps (acc0, acc1);
    const __m128 sum4 = _mm_add_ps (_mm256_castps256_ps128 (sum8), _mm256_extractf128_ps (sum8, 1));
    const __m128 sum2 = _mm_add_ps (sum4, _mm_movehl_ps (sum4, sum4));
    const __m128 sum1 = _mm_add_ss (sum2, _mm_shuffle_ps (sum2, sum2, 1));
    return _mm_cvtss_f32 (sum1);
}
} // namespace

void headFirAvx2 (const float* reversedTaps, const float* line, float* out, int count) noexcept
{
    int i = 0;
    // Four outputs at a time, each in its own two chains: eight chains in flight instead of two,
    // and every output summed exactly as alone.
    for (; i + 4 <= count; i += 4)
    {
        __m256 acc0[4], acc1[4];
#pragma GCC unroll 4
        for (int q = 0; q < 4; ++q)
            acc0[q] = acc1[q] = _mm256_setzero_ps();
        for (int t = 0; t < headTaps; t += 16)
        {
            const __m256 low = _mm256_loadu_ps (reversedTaps + t), high = _mm256_loadu_ps (reversedTaps + t + 8);
            const float* x = line + i + t;
#pragma GCC unroll 4
            for (int q = 0; q < 4; ++q)
            {
                acc0[q] = _mm256_fmadd_ps (low, _mm256_loadu_ps (x + q), acc0[q]);
                acc1[q] = _mm256_fmadd_ps (high, _mm256_loadu_ps (x + q + 8), acc1[q]);
            }
        }
#pragma GCC unroll 4
        for (int q = 0; q < 4; ++q)
            out[i + q] = sumOf (acc0[q], acc1[q]);
    }
    for (; i < count; ++i)
    {
        const float* x = line + i;
        __m256 acc0 = _mm256_setzero_ps();
        __m256 acc1 = _mm256_setzero_ps();
        for (int t = 0; t < headTaps; t += 16)
        {
            acc0 = _mm256_fmadd_ps (_mm256_loadu_ps (reversedTaps + t), _mm256_loadu_ps (x + t), acc0);
            acc1 = _mm256_fmadd_ps (_mm256_loadu_ps (reversedTaps + t + 8), _mm256_loadu_ps (x + t + 8), acc1);
        }
        out[i] = sumOf (acc0, acc1);
    }
}
} // namespace meridian::dsp::detail
