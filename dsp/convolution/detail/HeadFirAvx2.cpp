// AVX2/FMA form of the convolver's direct head; chosen at run time.
#include <immintrin.h>

namespace meridian::dsp::detail
{
void headFirAvx2 (const float* reversedTaps, const float* line, float* out, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const float* x = line + i;
        __m256 acc0 = _mm256_setzero_ps();
        __m256 acc1 = _mm256_setzero_ps();
        for (int t = 0; t < 128; t += 16)
        {
            acc0 = _mm256_fmadd_ps (_mm256_loadu_ps (reversedTaps + t), _mm256_loadu_ps (x + t), acc0);
            acc1 = _mm256_fmadd_ps (_mm256_loadu_ps (reversedTaps + t + 8), _mm256_loadu_ps (x + t + 8), acc1);
        }
        const __m256 sum8 = _mm256_add_ps (acc0, acc1);
        const __m128 sum4 = _mm_add_ps (_mm256_castps256_ps128 (sum8), _mm256_extractf128_ps (sum8, 1));
        const __m128 sum2 = _mm_add_ps (sum4, _mm_movehl_ps (sum4, sum4));
        const __m128 sum1 = _mm_add_ss (sum2, _mm_shuffle_ps (sum2, sum2, 1));
        out[i] = _mm_cvtss_f32 (sum1);
    }
}
} // namespace meridian::dsp::detail
