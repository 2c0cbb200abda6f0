/*
 * Wraps a pair of FFTW plans and converts between FFTW's interleaved bins and the split layout
 * that the multiply kernels work on. prepare builds buffers, plans and kernel choice; forward then
 * copies, transforms and packs, while inverse unpacks, transforms and scales. Both transforms
 * share the work buffer, which is why one object cannot run them on two threads at once. A
 * positive fftSize is the sign that everything else is ready.
 */
#include "dsp/fft/RealFft.h"

#include "dsp/fft/FftwPlanner.h"
#include "dsp/math/CpuFeatures.h"

#include <fftw3.h>

#if defined(__SSE2__)
    #include <immintrin.h>
#endif

namespace meridian::dsp
{
namespace
{
    // The AVX2 kernel steps 8 bins at a time with no tail loop, so half must be a multiple of 8.
    // The smallest size, 32, gives 16.
    constexpr int minimumSize = 32;
    constexpr int maximumSize = 1 << 26;
    // Measured plans are worth their planning time only for the sizes the convolver uses;
    // beyond that FFTW's estimate is used so prepare stays quick.
    constexpr int largestMeasuredSize = 16384;

    // Clearing the lowest set bit leaves zero only for a power of two: 64 & 63 is 0, but 96 & 95
    // is 64.
    bool isPowerOfTwo (int n) noexcept { return n > 0 && (n & (n - 1)) == 0; }

    fftwf_plan asPlan (void* p) noexcept { return static_cast<fftwf_plan> (p); }

    using Kernel = void (*) (const float*, const float*, float*, int) noexcept;

    Kernel chooseMultiplyKernel() noexcept
    {
        return detail::spectrumKernelHasAvx2() ? &detail::multiplyAccumulateSpectraAvx2
                                               : &detail::multiplyAccumulateSpectraPlain;
    }


    // Interleaved (re, im) of bins 0 .. half into the split layout of n floats.
    void packSpectrum (const float* interleaved, float* spectrum, int half) noexcept
    {
        float* im = spectrum + half;
        int k = 0;
#if defined(__SSE2__)
        for (; k + 4 <= half; k += 4)
        {
            const __m128 lo = _mm_loadu_ps (interleaved + 2 * k);
            const __m128 hi = _mm_loadu_ps (interleaved + 2 * k + 4);
            // lo holds r0 i0 r1 i1 and hi holds r2 i2 r3 i3; the even places give r0 to r3, and
            // the odd places below give i0 to i3.
            _mm_storeu_ps (spectrum + k, _mm_shuffle_ps (lo, hi, _MM_SHUFFLE (2, 0, 2, 0)));
            _mm_storeu_ps (im + k, _mm_shuffle_ps (lo, hi, _MM_SHUFFLE (3, 1, 3, 1)));
        }
#endif
        for (; k < half; ++k)
        {
            spectrum[k] = interleaved[2 * k];
            im[k] = interleaved[2 * k + 1];
        }
        // Must follow the loops, which write bin 0's imaginary part to this slot.
        im[0] = interleaved[2 * half]; // Nyquist (real) where bin 0's zero imaginary part was
    }

    void unpackSpectrum (const float* spectrum, float* interleaved, int half) noexcept
    {
        const float* im = spectrum + half;
        int k = 0;
#if defined(__SSE2__)
        for (; k + 4 <= half; k += 4)
        {
            const __m128 re4 = _mm_loadu_ps (spectrum + k);
            const __m128 im4 = _mm_loadu_ps (im + k);
            _mm_storeu_ps (interleaved + 2 * k, _mm_unpacklo_ps (re4, im4));
            _mm_storeu_ps (interleaved + 2 * k + 4, _mm_unpackhi_ps (re4, im4));
        }
#endif
        for (; k < half; ++k)
        {
            interleaved[2 * k] = spectrum[k];
            interleaved[2 * k + 1] = im[k];
        }
        // The loops copied the Nyquist value here as if it were bin 0's imaginary part. It belongs
        // in the last bin: with half = 16 it moves from spectrum[16] to interleaved[32].
        interleaved[1] = 0.0f;
        interleaved[2 * half] = im[0];
        interleaved[2 * half + 1] = 0.0f;
    }
} // namespace

std::mutex& fftwPlannerMutex() noexcept
{
    // A local static is built on first use, under the language's own thread-safe initialisation,
    // so static initialisers elsewhere can call this too.
    static std::mutex mutex;
    return mutex;
}

namespace detail
{
    void multiplyAccumulateSpectraPlain (const float* a, const float* b, float* acc, int half) noexcept
    {
        // Bin 0 packs two independent real values, and the loop below would mix them. With a = (2,
        // 3) and b = (4, 5) a complex product gives (-7, 22), while DC and Nyquist need 8 and 15.
        // Both sums are taken before the loop changes acc and put back after it.
        const float acc0 = acc[0] + a[0] * b[0];
        const float accNyquist = acc[half] + a[half] * b[half];
        const float* aIm = a + half;
        const float* bIm = b + half;
        float* accIm = acc + half;
        int k = 0;
#if defined(__SSE2__)
        for (; k + 4 <= half; k += 4)
        {
            const __m128 ar = _mm_loadu_ps (a + k);
            const __m128 ai = _mm_loadu_ps (aIm + k);
            const __m128 br = _mm_loadu_ps (b + k);
            const __m128 bi = _mm_loadu_ps (bIm + k);
            const __m128 re = _mm_sub_ps (_mm_mul_ps (ar, br), _mm_mul_ps (ai, bi));
            const __m128 im = _mm_add_ps (_mm_mul_ps (ar, bi), _mm_mul_ps (ai, br));
            _mm_storeu_ps (acc + k, _mm_add_ps (_mm_loadu_ps (acc + k), re));
            _mm_storeu_ps (accIm + k, _mm_add_ps (_mm_loadu_ps (accIm + k), im));
        }
#endif
        for (; k < half; ++k)
        {
            acc[k] += a[k] * b[k] - aIm[k] * bIm[k];
            accIm[k] += a[k] * bIm[k] + aIm[k] * b[k];
        }
        acc[0] = acc0;
        acc[half] = accNyquist;
    }

    bool spectrumKernelHasAvx2() noexcept { return CpuFeatures::hasAvx2Fma(); }
} // namespace detail

RealFft::~RealFft()
{
    destroyPlans();
}

void RealFft::destroyPlans() noexcept
{
    // An object without plans returns before touching the process-wide mutex.
    if (forwardPlan == nullptr && inversePlan == nullptr)
        return;

    const std::lock_guard lock (fftwPlannerMutex());
    if (forwardPlan != nullptr)
        fftwf_destroy_plan (asPlan (forwardPlan));
    if (inversePlan != nullptr)
        fftwf_destroy_plan (asPlan (inversePlan));
    forwardPlan = inversePlan = nullptr;
}

void RealFft::release() noexcept
{
    destroyPlans();
    fftSize = 0;
    input.release();
    scratch.release();
    work.release();
}

bool RealFft::prepare (int n)
{
    // Starting from empty means that a failed prepare leaves no old plan or size behind.
    release();

    if (n < minimumSize || n > maximumSize || ! isPowerOfTwo (n))
        return false;

    try
    {
        input.resize (static_cast<std::size_t> (n));
        scratch.resize (static_cast<std::size_t> (n));
        // The half spectrum has n/2 + 1 complex bins: n = 32 gives 17 bins, or 34 floats.
        work.resize (static_cast<std::size_t> (n) + 2);
    }
    catch (const std::bad_alloc&)
    {
        // Frees whichever buffers were allocated before the one that failed.
        release();
        return false;
    }

    {
        // The lock must end with this block: on failure, release below may take the same mutex
        // through destroyPlans, and a std::mutex cannot be locked twice by one thread.
        const std::lock_guard lock (fftwPlannerMutex());
        const unsigned flags = (n <= largestMeasuredSize ? FFTW_MEASURE : FFTW_ESTIMATE);
        auto* spectrum = reinterpret_cast<fftwf_complex*> (work.data());
        forwardPlan = fftwf_plan_dft_r2c_1d (n, input.data(), spectrum, flags);
        inversePlan = fftwf_plan_dft_c2r_1d (n, spectrum, scratch.data(), flags);
    }

    if (forwardPlan == nullptr || inversePlan == nullptr)
    {
        release();
        return false;
    }

    // Measuring overwrites the arrays.
    input.clear();
    scratch.clear();
    work.clear();
    multiplyKernel = chooseMultiplyKernel();
    // Set last, because the other methods take a positive size as proof that plans, buffers and
    // kernel exist.
    fftSize = n;
    return true;
}

void RealFft::forward (const float* timeInput, float* spectrum) noexcept
{
    if (fftSize <= 0)
        return;

    std::copy (timeInput, timeInput + fftSize, input.data());
    // Runs on the very arrays the plan was made with, so FFTW's alignment requirement holds
    // whatever the caller passed.
    fftwf_execute_dft_r2c (asPlan (forwardPlan), input.data(), reinterpret_cast<fftwf_complex*> (work.data()));
    packSpectrum (work.data(), spectrum, fftSize / 2);
}

void RealFft::inverse (const float* spectrum, float* output) noexcept
{
    if (fftSize <= 0)
        return;

    // The spectrum is read in full before any output is written, so output may be the same array
    // as spectrum.
    unpackSpectrum (spectrum, work.data(), fftSize / 2);
    // c2r overwrites its input, which is our own work area.
    fftwf_execute_dft_c2r (asPlan (inversePlan), reinterpret_cast<fftwf_complex*> (work.data()), scratch.data());
    // FFTW leaves both directions unscaled, so a round trip grows by n; the whole correction is
    // made here.
    const float scale = 1.0f / static_cast<float> (fftSize);
    for (int i = 0; i < fftSize; ++i)
        output[i] = scratch[static_cast<std::size_t> (i)] * scale;
}

void RealFft::multiplyAccumulate (const float* a, const float* b, float* acc) const noexcept
{
    if (fftSize <= 0)
        return;
    multiplyKernel (a, b, acc, fftSize / 2);
}
} // namespace meridian::dsp
