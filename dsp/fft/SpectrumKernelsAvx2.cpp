// AVX2/FMA kernels for spectra in RealFft's split layout. Compiled with -mavx2 -mfma and
// called only after a run-time check of the processor.
#include <immintrin.h>

namespace meridian::dsp::detail
{
void multiplyAccumulateSpectraAvx2 (const float* a, const float* b, float* acc, int half) noexcept
{
    // Bin 0 holds two real values (DC and Nyquist); the complex loop treats them as one
    // complex number, so they are redone in scalar form afterwards.
    const float acc0 = acc[0] + a[0] * b[0];
    const float accNyquist = acc[half] + a[half] * b[half];

    const float* aIm = a + half;
    const float* bIm = b + half;
    float* accIm = acc + half;
    for (int k = 0; k < half; k += 8)
    {
        const __m256 ar = _mm256_loadu_ps (a + k);
        const __m256 ai = _mm256_loadu_ps (aIm + k);
        const __m256 br = _mm256_loadu_ps (b + k);
        const __m256 bi = _mm256_loadu_ps (bIm + k);
        __m256 re = _mm256_loadu_ps (acc + k);
        __m256 im = _mm256_loadu_ps (accIm + k);
        re = _mm256_fmadd_ps (ar, br, re);
        re = _mm256_fnmadd_ps (ai, bi, re);
        im = _mm256_fmadd_ps (ar, bi, im);
        im = _mm256_fmadd_ps (ai, br, im);
        _mm256_storeu_ps (acc + k, re);
        _mm256_storeu_ps (accIm + k, im);
    }

    acc[0] = acc0;
    acc[half] = accNyquist;
}
} // namespace meridian::dsp::detail
