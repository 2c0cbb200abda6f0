// AVX2/FMA form of the limiter's dB-to-gain step; chosen at run time.
#include "dsp/effects/dynamics/detail/DecibelGains.h"
#include "dsp/math/DspMath.h"
#include "dsp/math/ExpSeries.h"

#include <immintrin.h>

#include <iterator>

namespace meridian::dsp::detail
{
namespace
{
    /** Eight gains from eight levels: two vectors of four doubles run in lockstep, so two
        chains of multiply-adds are in flight. */
    inline __m256 eightGains (__m256 decibels) noexcept
    {
        const __m256 scaledDown = _mm256_div_ps (decibels, _mm256_set1_ps (20.0f));
        const __m256d toLog2 = _mm256_set1_pd (log2Of10);
        const __m256d lowest = _mm256_set1_pd (lowestPowerOf2);
        const __m256d highest = _mm256_set1_pd (highestPowerOf2);
        const __m256d scaled[2] { _mm256_mul_pd (_mm256_cvtps_pd (_mm256_castps256_ps128 (scaledDown)), toLog2),
                                  _mm256_mul_pd (_mm256_cvtps_pd (_mm256_extractf128_ps (scaledDown, 1)), toLog2) };
        __m256d t[2], w[2], r[2], e[2];
        for (int p = 0; p < 2; ++p)
        {
            // maxpd gives its second operand where one is NaN: a NaN level gives the lowest power.
            // The upper bound keeps w inside the int conversion below.
            t[p] = _mm256_min_pd (_mm256_max_pd (scaled[p], lowest), highest);
            w[p] = _mm256_round_pd (t[p], _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
            r[p] = _mm256_mul_pd (_mm256_sub_pd (t[p], w[p]), _mm256_set1_pd (dspmath::ln2));
            e[p] = _mm256_set1_pd (dspmath::expSeries[0]);
        }
        for (int j = 1; j < static_cast<int> (std::size (dspmath::expSeries)); ++j)
            for (int p = 0; p < 2; ++p)
                e[p] = _mm256_fmadd_pd (r[p], e[p], _mm256_set1_pd (dspmath::expSeries[j]));
        __m128 gains[2];
        for (int p = 0; p < 2; ++p)
        {
            const __m256i biased = _mm256_add_epi64 (_mm256_cvtepi32_epi64 (_mm256_cvtpd_epi32 (w[p])), _mm256_set1_epi64x (1023));
            gains[p] = _mm256_cvtpd_ps (_mm256_mul_pd (e[p], _mm256_castsi256_pd (_mm256_slli_epi64 (biased, 52))));
        }
        return _mm256_set_m128 (gains[1], gains[0]);
    }
} // namespace

void decibelGainsAvx2 (float* values, int count) noexcept
{
    int i = 0;
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_ps (values + i, eightGains (_mm256_loadu_ps (values + i)));
    if (i < count)
    {
        alignas (32) float rest[8] {};
        for (int k = i; k < count; ++k)
            rest[k - i] = values[k];
        _mm256_store_ps (rest, eightGains (_mm256_load_ps (rest)));
        for (int k = i; k < count; ++k)
            values[k] = rest[k - i];
    }
}
} // namespace meridian::dsp::detail
