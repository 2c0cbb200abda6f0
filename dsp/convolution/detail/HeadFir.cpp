/*
 * Computes the direct head of the convolution, one sum of 128 products per output sample, and
 * picks the kernel for the processor. The plain kernel reads count + 127 samples from line and
 * uses SSE2 where the build offers it.
 */
#include "dsp/convolution/detail/HeadFir.h"

#include "dsp/fft/RealFft.h"

#if defined(__SSE2__)
    #include <immintrin.h>
#endif

namespace meridian::dsp::detail
{
void headFirPlain (const float* reversedTaps, const float* line, float* out, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const float* x = line + i;
#if defined(__SSE2__)
        __m128 acc0 = _mm_setzero_ps();
        __m128 acc1 = _mm_setzero_ps();
        // The step of 8 needs headTaps to be a multiple of 8. Unaligned loads are required because
        // x moves by one float per output.
        for (int t = 0; t < headTaps; t += 8)
        {
            acc0 = _mm_add_ps (acc0, _mm_mul_ps (_mm_loadu_ps (reversedTaps + t), _mm_loadu_ps (x + t)));
            acc1 = _mm_add_ps (acc1, _mm_mul_ps (_mm_loadu_ps (reversedTaps + t + 4), _mm_loadu_ps (x + t + 4)));
        }
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, _mm_add_ps (acc0, acc1));
        out[i] = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
#else
        float sum = 0.0f;
        for (int t = 0; t < headTaps; ++t)
            sum += reversedTaps[t] * x[t];
        out[i] = sum;
#endif
    }
}

HeadFirKernel chooseHeadFir() noexcept
{
    // The same processor test as the spectrum kernels.
    return meridian::dsp::detail::spectrumKernelHasAvx2() ? &headFirAvx2 : &headFirPlain;
}
} // namespace meridian::dsp::detail
