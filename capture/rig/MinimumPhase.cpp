/*
 * Builds a filter from a level curve by sampling it on the transform's bins, deriving the matching
 * phase from the logarithm of the magnitude, and transforming back to taps. Each transform works
 * in place on a full set of bins, so the half spectrum is mirrored before each of the two inverse
 * ones.
 */
#include "capture/rig/MinimumPhase.h"

#include "dsp/fft/ComplexFft.h"
#include "dsp/math/DspMath.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace quillmark::rigplayer
{
namespace
{
constexpr int fftSize = 8192;
constexpr int half = fftSize / 2;
constexpr int tapCount = 1024;
constexpr int fadeStart = 768;

// Holds the end levels outside the curve and interpolates in dB over log frequency between points:
// with 0 dB at 100 Hz and 6 dB at 400 Hz, 200 Hz gives 3 dB. The early return also keeps bin 0
// away from log(0).
double levelAt (double f, const std::vector<double>& curve, const std::vector<double>& freqs) noexcept
{
    if (f <= freqs.front())
        return curve.front();
    if (f >= freqs.back())
        return curve.back();
    size_t j = 1;
    while (j < freqs.size() && freqs[j] < f)
        ++j;
    const double f0 = freqs[j - 1], f1 = freqs[j];
    if (f0 >= f1)
        return curve[j - 1];
    return curve[j - 1] + (curve[j] - curve[j - 1]) * std::log (f / f0) / std::log (f1 / f0);
}

/** Fills bins 0..N-1 from bins 0..N/2 by conjugate symmetry. */
void makeHermitian (std::vector<std::complex<float>>& bins) noexcept
{
    // The first and middle bins are their own mirror images, so they must be real for the
    // transform to give a real signal.
    bins[0] = { bins[0].real(), 0.0f };
    bins[half] = { bins[half].real(), 0.0f };
    for (int k = 1; k < half; ++k)
        bins[(size_t) (fftSize - k)] = std::conj (bins[(size_t) k]);
}
} // namespace

std::vector<float> designMinimumPhase (const std::vector<double>& curve, const std::vector<double>& frequencies,
                                       double sampleRate)
{
    // Written as a negation so that a NaN rate is refused too.
    if (curve.size() < 2 || curve.size() != frequencies.size() || ! (sampleRate > 0.0))
        return {};
    // A level or frequency that is not finite (or a frequency that is not positive) would turn
    // every tap into NaN; such a curve gives no filter.
    for (size_t i = 0; i < curve.size(); ++i)
        if (! std::isfinite (curve[i]) || ! std::isfinite (frequencies[i]) || ! (frequencies[i] > 0.0))
            return {};
    double largest = 0.0;
    for (const double v : curve)
        largest = std::max (largest, std::abs (v));
    // Absolute levels count, so a flat curve at 3 dB still gives a filter.
    if (largest < 0.05)
        return {};

    std::vector<float> magnitude ((size_t) half + 1, 1.0f);
    for (int k = 0; k <= half; ++k)
    {
        // At 48000 Hz the bins are about 5.86 Hz apart, and the last one lies at 24000 Hz.
        const double f = (double) k * sampleRate / fftSize;
        magnitude[(size_t) k] = (float) std::pow (10.0, levelAt (f, curve, frequencies) / 20.0);
    }

    std::vector<std::complex<float>> bins ((size_t) fftSize);
    // The floor of 1e-5 (-100 dB) keeps the logarithm finite for very low levels.
    for (int k = 0; k <= half; ++k)
        bins[(size_t) k] = { std::log (std::max (magnitude[(size_t) k], 1e-5f)), 0.0f };
    makeHermitian (bins);
    meridian::dsp::complexFft (bins.data(), fftSize, true);

    std::vector<float> cepstrum ((size_t) fftSize);
    for (int n = 0; n < fftSize; ++n)
        cepstrum[(size_t) n] = bins[(size_t) n].real() / (float) fftSize;
    // Folds the second half of the cepstrum onto the first, which makes the phase minimum. Entries
    // 0 and half have no partner and stay as they are.
    for (int n = 1; n < half; ++n)
        cepstrum[(size_t) n] *= 2.0f;
    for (int n = half + 1; n < fftSize; ++n)
        cepstrum[(size_t) n] = 0.0f;

    for (int n = 0; n < fftSize; ++n)
        bins[(size_t) n] = { cepstrum[(size_t) n], 0.0f };
    meridian::dsp::complexFft (bins.data(), fftSize, false);

    std::vector<std::complex<float>> spectrum ((size_t) fftSize);
    spectrum[0] = { magnitude[0], 0.0f };
    spectrum[(size_t) half] = { magnitude[(size_t) half], 0.0f };
    for (int k = 1; k < half; ++k)
    {
        // Only the phase comes from the cepstrum; the magnitude is the sampled one, without the
        // floor.
        const float phase = bins[(size_t) k].imag();
        spectrum[(size_t) k] = { magnitude[(size_t) k] * std::cos (phase), magnitude[(size_t) k] * std::sin (phase) };
    }
    makeHermitian (spectrum);
    meridian::dsp::complexFft (spectrum.data(), fftSize, true);

    std::vector<float> taps ((size_t) tapCount);
    for (int i = 0; i < tapCount; ++i)
    {
        const float h = spectrum[(size_t) i].real() / (float) fftSize;
        // The weight is 1 up to tap 768, 0.5 at tap 896 and almost 0 at tap 1023, so the cut
        // leaves no step.
        const double w = i < fadeStart ? 1.0 : (1.0 + std::cos (meridian::dsp::dspmath::pi * (i - fadeStart) / 256.0)) / 2.0;
        taps[(size_t) i] = (float) (h * w);
    }
    return taps;
}
} // namespace quillmark::rigplayer
