#include "dsp/effects/dynamics/LimiterModule.h"

#include "dsp/math/LargestMagnitude.h"
#include "dsp/math/OnePole.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace meridian::dsp
{
LimiterSettings limiterSettingsForCeiling (float ceilingDb) noexcept
{
    LimiterSettings s;
    s.thresholdDb = std::isfinite (ceilingDb) ? std::clamp (static_cast<double> (ceilingDb) - 1.0, -200.0, 60.0) : -1.0;
    s.recoveryMs = 60.0;
    return s;
}

namespace
{
/** Each sample finite and within ±1e6; anything else becomes 0. */
void boundSamples (float* x, int n) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    // Finite where |x| is below infinity (false for NaN); max then min clamp a finite x exactly
    // as std::clamp does.
    const __m128 infinity = _mm_set1_ps (std::numeric_limits<float>::infinity());
    const __m128 low = _mm_set1_ps (-1e6f), high = _mm_set1_ps (1e6f);
    for (; i + 4 <= n; i += 4)
    {
        const __m128 v = _mm_loadu_ps (x + i);
        const __m128 finite = _mm_cmplt_ps (magnitudes (v), infinity);
        _mm_storeu_ps (x + i, _mm_and_ps (finite, _mm_min_ps (_mm_max_ps (v, low), high)));
    }
#endif
    for (; i < n; ++i)
        x[i] = std::isfinite (x[i]) ? std::clamp (x[i], -1e6f, 1e6f) : 0.0f;
}

/** peaks[k]: the largest |x| of the channels' sample k, 0 at least. */
void samplePeaks (float* const* x, int numChannels, int n, float* peaks) noexcept
{
    int k = 0;
#if defined(__SSE2__)
    // max (|x|, p) keeps p where x is NaN, as std::max (p, |x|) does.
    for (; k + 4 <= n; k += 4)
    {
        __m128 p = _mm_setzero_ps();
        for (int c = 0; c < numChannels; ++c)
            p = _mm_max_ps (magnitudes (_mm_loadu_ps (x[c] + k)), p);
        _mm_storeu_ps (peaks + k, p);
    }
#endif
    for (; k < n; ++k)
    {
        float p = 0.0f;
        for (int c = 0; c < numChannels; ++c)
            p = std::max (p, std::abs (x[c][k]));
        peaks[k] = p;
    }
}
} // namespace

bool limiterModule::prepare (const StageSpec& spec, const LimiterSettings& settings)
{
    const double fs = spec.sampleRate;
    const int maxBlock = spec.maxBlockSize;
    const int deviceChannels = spec.numChannels;
    prepared = false;
    latency.store (0, std::memory_order_relaxed);
    polyphaseOversampler::Footprint sizes;
    const int numChannels = std::clamp (deviceChannels, 2, 16);
    if (! (fs > 0.0 && fs <= 3000000.0) || deviceChannels > 16 || maxBlock < 1
        || ! polyphaseOversampler::footprint (4, numChannels, 16, sizes) || ! oversampler.design (4, numChannels, 16))
        return false;

    channels = numChannels;
    lookAhead = std::clamp (static_cast<int> (std::lround (fs / 1000.0)), 2, static_cast<int> (std::ceil (0.02 * fs)));
    window = 4 * lookAhead + 1;
    delay = 4 * lookAhead;
    glideCoef = dspmath::onePoleDecay (0.002, 4.0 * fs);
    maxPiece = std::min (maxBlock, 1048576);
    up.assign (static_cast<size_t> (channels) * static_cast<size_t> (4 * maxPiece), 0.0f);
    delayLines.assign (static_cast<size_t> (channels * delay), 0.0f);
    recentPeaks.assign (static_cast<size_t> (window - 1 + 4 * maxPiece), 0.0f);
    suffixMaxima.assign (recentPeaks.size(), 0.0f);
    windowMaxima.assign (static_cast<size_t> (4 * maxPiece), 0.0f);
    decibelGains = detail::chooseDecibelGains();
    sampleRateHz = fs;
    setParameters (settings);
    reset();
    prepared = true;
    latency.store (oversampler.latency() + lookAhead, std::memory_order_relaxed);
    return true;
}

void limiterModule::setParameters (const LimiterSettings& settings) noexcept
{
    targetThreshold = settings.thresholdDb;
    if (resetPending || targetThreshold > currentThreshold)
        currentThreshold = targetThreshold;
    auto coef = static_cast<float> (std::exp (-1.0 / std::max (8.0 * 4.0, settings.recoveryMs / 1000.0 * sampleRateHz * 4.0)));
    if (coef >= 1.0f)
        coef = std::nextafter (1.0f, 0.0f);
    recoveryCoef = coef;
}

void limiterModule::reset() noexcept
{
    oversampler.clear();
    std::fill (up.begin(), up.end(), 0.0f);
    std::fill (delayLines.begin(), delayLines.end(), 0.0f);
    delayIndex = 0;
    std::fill (recentPeaks.begin(), recentPeaks.end(), 0.0f);
    gainDb = 0.0f;
    if (currentThreshold != targetThreshold)
        currentThreshold = targetThreshold;
    resetPending = true;
}

void limiterModule::process (float* const* data, int numChannels, int numSamples) noexcept
{
    if (! prepared || numChannels > channels || numSamples <= 0 || numChannels < 0)
        return;
    if (numChannels != channelsLastCall)
    {
        if (channelsLastCall >= 0)
            reset();
        channelsLastCall = numChannels;
    }
    if (numChannels == 0 || data == nullptr)
    {
        for (int i = 0; i < 4 * numSamples && targetThreshold < currentThreshold; ++i)
        {
            const double next = targetThreshold + (currentThreshold - targetThreshold) * glideCoef;
            currentThreshold = next - targetThreshold < 1e-9 ? targetThreshold : next;
        }
        resetPending = false;
        return;
    }
    resetPending = false;

    for (int offset = 0; offset < numSamples; offset += maxPiece)
    {
        const int n = std::min (maxPiece, numSamples - offset);
        const int highN = 4 * n;
        float* upPointers[16] {};
        float* inPointers[16] {};
        for (int c = 0; c < numChannels; ++c)
        {
            float* x = data[c] + offset;
            boundSamples (x, n);
            inPointers[c] = x;
            upPointers[c] = up.data() + static_cast<size_t> (c) * static_cast<size_t> (4 * maxPiece);
        }
        oversampler.interpolate (inPointers, numChannels, n, upPointers);

        samplePeaks (upPointers, numChannels, highN, piecePeaks());
        if (! passQuietPiece (upPointers, numChannels, highN))
            limitPiece (upPointers, numChannels, highN);

        for (int c = 0; c < numChannels; ++c)
            oversampler.decimate (c, upPointers[c], n, data[c] + offset);
        // Within 1e-7 dB of unity the gain already rounds to exactly 1, so the recovery ends there.
        if (! std::isfinite (gainDb) || std::abs (gainDb) < 1e-7f)
            gainDb = 0.0f;
    }
}

void limiterModule::findWindowMaxima (int highN) noexcept
{
    // van Herk / Gil-Werman: in blocks of the window's length over the kept and new peaks, a
    // window's maximum is the larger of the suffix maximum at its start and the prefix maximum at
    // its end. Peaks are never negative, so the zeros kept after a reset leave every maximum as
    // it would be without them.
    const float* a = recentPeaks.data();
    float* suffix = suffixMaxima.data();
    float* maxima = windowMaxima.data();
    const int length = window - 1 + highN;
    for (int start = 0; start < length; start += window)
    {
        const int end = std::min (start + window, length);
        float running = a[end - 1];
        suffix[end - 1] = running;
        for (int i = end - 2; i >= start; --i)
            suffix[i] = running = std::max (running, a[i]);
    }
    float prefix = 0.0f;
    for (int i = 0, untilBlock = 0; i < length; ++i, --untilBlock)
    {
        if (untilBlock == 0)
        {
            prefix = a[i];
            untilBlock = window;
        }
        else
            prefix = std::max (prefix, a[i]);
        if (i >= window - 1)
            maxima[i - (window - 1)] = std::max (suffix[i - (window - 1)], prefix);
    }
}

void limiterModule::keepNewestPeaks (int highN) noexcept
{
    std::memmove (recentPeaks.data(), recentPeaks.data() + highN, static_cast<size_t> (window - 1) * sizeof (float));
}

void limiterModule::limitPiece (float* const* upPointers, int numChannels, int highN) noexcept
{
    // The gain follows the running maximum sample by sample; the conversions to linear gains and
    // the delayed signal then go a piece at a time. Each gain replaces its sample's maximum.
    findWindowMaxima (highN);
    keepNewestPeaks (highN);
    float* gains = windowMaxima.data();
    bool reducing = false;
    // The state in locals: the stores to the gains would otherwise make the compiler reload the
    // members after each one.
    float gain = gainDb;
    double threshold = currentThreshold;
    for (int k = 0; k < highN; ++k)
    {
        if (targetThreshold < threshold)
        {
            const double next = targetThreshold + (threshold - targetThreshold) * glideCoef;
            threshold = next - targetThreshold < 1e-9 ? targetThreshold : next;
        }
        const float m = gains[k];

        if (threshold != quietBelowFor)
        {
            // Under this peak no reduction is needed; the margin covers log10's rounding.
            quietBelow = std::pow (10.0, threshold / 20.0) * (1.0 - 1e-9);
            quietBelowFor = threshold;
        }
        float needed = 0.0f;
        if (! (static_cast<double> (m) < quietBelow))
            needed = static_cast<float> (std::min (0.0, threshold - 20.0 * std::log10 (std::max (static_cast<double> (m), 1e-12))));
        gain = std::min (gain * recoveryCoef, needed);
        gains[k] = gain;
        reducing = reducing || gain != 0.0f;
    }
    gainDb = gain;
    currentThreshold = threshold;
    if (reducing)
        decibelGains (gains, highN);
    passThroughDelay (upPointers, numChannels, highN, reducing ? gains : nullptr);
}

void limiterModule::passThroughDelay (float* const* upPointers, int numChannels, int highN, const float* gains) noexcept
{
    int position = delayIndex;
    for (int c = 0; c < numChannels; ++c)
    {
        float* line = delayLines.data() + static_cast<size_t> (c * delay);
        float* x = upPointers[c];
        position = delayIndex;
        for (int k = 0; k < highN;)
        {
            // Up to the line's wrap: the delayed samples out, the new ones in.
            const int run = std::min (highN - k, delay - position);
            float* in = x + k;
            float* slot = line + position;
            if (gains == nullptr)
                std::swap_ranges (in, in + run, slot);
            else
                for (int i = 0; i < run; ++i)
                {
                    const float delayed = slot[i];
                    slot[i] = in[i];
                    in[i] = delayed * gains[k + i];
                }
            k += run;
            if ((position += run) >= delay)
                position = 0;
        }
    }
    delayIndex = position;
}

bool limiterModule::passQuietPiece (float* const* upPointers, int numChannels, int highN) noexcept
{
    // A piece under the threshold, with nothing over it left in the window and no reduction still
    // recovering, passes at unity gain: what the sample loop would do, without its per-sample work.
    if (gainDb != 0.0f || targetThreshold < currentThreshold || currentThreshold != quietBelowFor)
        return false;
    const float loudest = largestMagnitude (recentPeaks.data(), window - 1 + highN);
    if (! (static_cast<double> (loudest) < quietBelow))
        return false;

    passThroughDelay (upPointers, numChannels, highN, nullptr);
    keepNewestPeaks (highN);
    return true;
}

void LimiterBypassRing::prepare (int latencySamples, int numChannels)
{
    length = std::max (0, latencySamples);
    channelCount = std::max (0, numChannels);
    ring.assign (static_cast<size_t> (length) * static_cast<size_t> (channelCount), 0.0f);
    writePosition = 0;
}

void LimiterBypassRing::delay (float* const* data, int numChannels, int numSamples, float* const* out) noexcept
{
    if (length == 0 || numSamples <= 0)
        return;
    const int n = std::min (numChannels, channelCount);
    for (int c = 0; c < n; ++c)
    {
        float* r = ring.data() + static_cast<size_t> (c) * static_cast<size_t> (length);
        float* elsewhere = out != nullptr ? out[c] : nullptr;
        int w = writePosition;
        for (int i = 0; i < numSamples;)
        {
            // Up to the ring's wrap: the oldest samples out, the new ones in.
            const int run = std::min (numSamples - i, length - w);
            float* in = data[c] + i;
            if (elsewhere != nullptr)
            {
                std::copy (r + w, r + w + run, elsewhere + i);
                std::copy (in, in + run, r + w);
            }
            else
            {
                std::swap_ranges (in, in + run, r + w);
            }
            i += run;
            if ((w += run) >= length)
                w = 0;
        }
    }
    writePosition = static_cast<int> ((writePosition + static_cast<long long> (numSamples)) % length);
}
} // namespace meridian::dsp
