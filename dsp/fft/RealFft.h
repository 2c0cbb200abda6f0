#pragma once

#include "dsp/fft/AlignedFloats.h"

namespace meridian::dsp
{
/** Real-to-complex FFT of one power-of-two size (32 .. 2^26) over FFTW's single-precision
    transforms. A spectrum is n floats: the real parts of bins 0 .. n/2 - 1, then the
    Nyquist term in the place of bin 0's (always zero) imaginary part, then the imaginary
    parts of bins 1 .. n/2 - 1. Spectra are only made by forward, combined by
    multiplyAccumulate and consumed by inverse. Nothing allocates after prepare; one
    object serves one thread at a time. Calls on an unprepared object do nothing. */
class RealFft
{
public:
    RealFft() noexcept = default;
    ~RealFft();

    RealFft (const RealFft&) = delete;
    RealFft& operator= (const RealFft&) = delete;

    /** Makes the plans for size n (message or loading thread). False and an empty object
        for a size that is not a power of two in 32 .. 2^26, or when planning fails. */
    [[nodiscard]] bool prepare (int n);

    /** Drops the plans and buffers; the object is then unprepared. */
    void release() noexcept;

    /** Spectrum of n time samples; the input may have any alignment, the spectrum must be
        16-byte aligned. Not scaled. */
    void forward (const float* input, float* spectrum) noexcept;

    /** n time samples of a spectrum, scaled by 1/n so that inverse (forward (x)) == x. */
    void inverse (const float* spectrum, float* output) noexcept;

    /** acc += a x b, bin by bin; reads only the size, so any thread owning the spectra may
        call it. */
    void multiplyAccumulate (const float* a, const float* b, float* acc) const noexcept;

    [[nodiscard]] int size() const noexcept { return fftSize; }

private:
    void destroyPlans() noexcept;

    using MultiplyKernel = void (*) (const float*, const float*, float*, int) noexcept;

    MultiplyKernel multiplyKernel = nullptr; // chosen in prepare for this processor
    void* forwardPlan = nullptr;
    void* inversePlan = nullptr;
    AlignedFloats input;   // copy of the forward input (the plans need aligned arrays)
    AlignedFloats scratch; // inverse result before scaling
    AlignedFloats work;    // FFTW's interleaved half spectrum, n + 2 floats
    int fftSize = 0;
};

namespace detail
{
    /** The baseline kernel of RealFft::multiplyAccumulate over a spectrum of 2 x half floats;
        exposed so tests can hold the AVX2 kernel against it. */
    void multiplyAccumulateSpectraPlain (const float* a, const float* b, float* acc, int half) noexcept;

    /** True when the AVX2/FMA kernel is built in and the processor runs it. */
    bool spectrumKernelHasAvx2() noexcept;
    void multiplyAccumulateSpectraAvx2 (const float* a, const float* b, float* acc, int half) noexcept;
} // namespace detail
} // namespace meridian::dsp
