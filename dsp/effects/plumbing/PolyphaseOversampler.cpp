#include "dsp/effects/plumbing/PolyphaseOversampler.h"

#include "dsp/math/DspMath.h"
#include "dsp/math/KaiserWindow.h"

#include <algorithm>
#include <cmath>

#include "dsp/math/CpuFeatures.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace meridian::dsp
{
namespace
{
int roundUp4 (int x) noexcept { return (x + 3) / 4 * 4; }

// Four-lane single-precision dot product (n is a multiple of 4 for the strides used).
float dot (const float* a, const float* b, int n) noexcept
{
#if defined(__SSE__)
    __m128 acc = _mm_setzero_ps();
    int i = 0;
    for (; i + 4 <= n; i += 4)
        acc = _mm_add_ps (acc, _mm_mul_ps (_mm_loadu_ps (a + i), _mm_loadu_ps (b + i)));
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, acc);
    for (; i < n; ++i)
        lanes[0] += a[i] * b[i];
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
#else
    float lanes[4] {};
    int i = 0;
    for (; i + 4 <= n; i += 4)
        for (int l = 0; l < 4; ++l)
            lanes[l] += a[i + l] * b[i + l];
    for (; i < n; ++i)
        lanes[0] += a[i] * b[i];
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
#endif
}

#if defined(__SSE__)
// Four accumulators' lane sums at once, each summed as dot sums its own: (l0 + l1) + (l2 + l3).
__m128 laneSums (__m128 a0, __m128 a1, __m128 a2, __m128 a3) noexcept
{
    _MM_TRANSPOSE4_PS (a0, a1, a2, a3);
    return _mm_add_ps (_mm_add_ps (a0, a1), _mm_add_ps (a2, a3));
}
#endif

// Four dot products of length n at once, each summed exactly as dot sums it, one chain per
// product so that the chains overlap: product k takes a + k * aStep with b + k * bStep (a step
// of 0 shares that side, and inlined, a shared side is loaded once), scaled by gain into out[k].
[[gnu::always_inline]] inline void dot4 (const float* a, int aStep, const float* b, int bStep, int n, float gain, float* out) noexcept
{
#if defined(__SSE__)
    __m128 acc0 = _mm_setzero_ps(), acc1 = _mm_setzero_ps(), acc2 = _mm_setzero_ps(), acc3 = _mm_setzero_ps();
    for (int i = 0; i + 4 <= n; i += 4)
    {
        acc0 = _mm_add_ps (acc0, _mm_mul_ps (_mm_loadu_ps (a + i), _mm_loadu_ps (b + i)));
        acc1 = _mm_add_ps (acc1, _mm_mul_ps (_mm_loadu_ps (a + aStep + i), _mm_loadu_ps (b + bStep + i)));
        acc2 = _mm_add_ps (acc2, _mm_mul_ps (_mm_loadu_ps (a + 2 * aStep + i), _mm_loadu_ps (b + 2 * bStep + i)));
        acc3 = _mm_add_ps (acc3, _mm_mul_ps (_mm_loadu_ps (a + 3 * aStep + i), _mm_loadu_ps (b + 3 * bStep + i)));
    }
    _mm_storeu_ps (out, _mm_mul_ps (_mm_set1_ps (gain), laneSums (acc0, acc1, acc2, acc3)));
#else
    for (int k = 0; k < 4; ++k)
        out[k] = gain * dot (a + k * aStep, b + k * bStep, n);
#endif
}

#if defined(__x86_64__)
// The 256-bit forms of dot4, for 4 or 8 products: two products to a register, each in its own
// half, so that every lane takes the same multiplies and adds in the same order as dot4's (no
// FMA), and the lane sums are dot4's (l0 + l1) + (l2 + l3). The bits are dot4's.

// Products 0..3 of the pair accumulators {0,1} and {2,3}, each its own lane sum, times gain.
__attribute__ ((target ("avx2"))) inline __m128 pairedLaneSums (__m256 a01, __m256 a23) noexcept
{
    const __m256 halves = _mm256_hadd_ps (a01, a23); // per half: (l0 + l1), (l2 + l3) of two products
    const __m256 sums = _mm256_hadd_ps (halves, halves);
    return _mm_unpacklo_ps (_mm256_castps256_ps128 (sums), _mm256_extractf128_ps (sums, 1));
}

// out[k] = gain * (shared . product k) for k below 4 * pairs, products two to a register as
// `pairs` loads them: pairs.load (q, i) is taps i .. i + 3 of products 2q and 2q + 1.
template <int pairs, typename PairLoads>
__attribute__ ((target ("avx2"))) inline void pairedDots (const float* shared, const PairLoads& loads, int n, float gain, float* out) noexcept
{
    __m256 acc[pairs];
#pragma GCC unroll 4
    for (int q = 0; q < pairs; ++q)
        acc[q] = _mm256_setzero_ps();
    for (int i = 0; i + 4 <= n; i += 4)
    {
        const __m256 s = _mm256_broadcast_ps (reinterpret_cast<const __m128*> (shared + i));
#pragma GCC unroll 4
        for (int q = 0; q < pairs; ++q)
            acc[q] = _mm256_add_ps (acc[q], _mm256_mul_ps (s, loads.load (q, i)));
    }
    const __m128 g = _mm_set1_ps (gain);
#pragma GCC unroll 2
    for (int q = 0; q + 1 < pairs; q += 2)
        _mm_storeu_ps (out + 2 * q, _mm_mul_ps (g, pairedLaneSums (acc[q], acc[q + 1])));
}

// The phases, two by two: for each four taps, four of the even phase and then four of the odd one.
struct PairedPhases
{
    const float* paired;
    int stride;
    __attribute__ ((target ("avx2"))) __m256 load (int q, int i) const noexcept { return _mm256_loadu_ps (paired + q * 2 * stride + 2 * i); }
};

// Windows `step` apart, each below the one before.
struct SteppedWindows
{
    const float* first;
    int step;
    __attribute__ ((target ("avx2"))) __m256 load (int q, int i) const noexcept
    {
        return _mm256_loadu2_m128 (first - (2 * q + 1) * step + i, first - 2 * q * step + i);
    }
};

// The phases in fours of each base sample of a run, whose windows start at newest, newest - 1, ...
__attribute__ ((target ("avx2"))) void interpolateRunWide (const float* newest, int count, const float* paired, int stride, int factor, float gain, float* out) noexcept
{
    for (int k = 0; k < count; ++k)
    {
        const float* window = newest - k;
        float* o = out + k * factor;
        int p = 0;
        for (; p + 8 <= factor; p += 8)
            pairedDots<4> (window, PairedPhases { paired + p * stride, stride }, stride, gain, o + p);
        for (; p + 4 <= factor; p += 4)
            pairedDots<2> (window, PairedPhases { paired + p * stride, stride }, stride, gain, o + p);
    }
}

// The outputs of a run in fours, each window `step` below the one before; returns how many.
__attribute__ ((target ("avx2"))) int decimateRunWide (const float* first, int step, int count, const float* taps, int n, float* out) noexcept
{
    int j = 0;
    for (; j + 8 <= count; j += 8)
        pairedDots<4> (taps, SteppedWindows { first - j * step, step }, n, 1.0f, out + j);
    for (; j + 4 <= count; j += 4)
        pairedDots<2> (taps, SteppedWindows { first - j * step, step }, n, 1.0f, out + j);
    return j;
}
#endif

// A history of `capacity` samples, newest first from w: `count` new samples go below w, all written
// before any window reads them; when there is no room, the newest keep - 1 samples slide to the top.
void pushNewestFirst (float* history, int capacity, int keep, int& w, const float* x, int count) noexcept
{
    if (w < count)
    {
        std::copy_backward (history + w, history + w + keep - 1, history + capacity);
        w = capacity - (keep - 1);
    }
    for (int k = 0; k < count; ++k)
        history[w - 1 - k] = x[k];
}
} // namespace

bool polyphaseOversampler::footprint (int factor, int channelCount, int perPhase, Footprint& sizes) noexcept
{
    if (factor < 2 || factor > 64 || perPhase < 4 || perPhase > 1024)
        return false;
    const int phaseStrideNow = roundUp4 (perPhase);
    const int store = roundUp4 (factor * perPhase);
    sizes.channels = std::clamp (channelCount, 0, 16);
    sizes.prototype = store;
    sizes.phases = factor * phaseStrideNow;
    sizes.interpolationHistory = sizes.channels * 2 * phaseStrideNow;
    sizes.decimationHistory = sizes.channels * 2 * store;
    return true;
}

bool polyphaseOversampler::design (int factor, int channelCount, int perPhase)
{
    return design (factor, channelCount, perPhase, CpuFeatures::hasAvx2Fma());
}

bool polyphaseOversampler::design (int factor, int channelCount, int perPhase, bool wideVectors)
{
    Footprint sizes;
    if (! footprint (factor, channelCount, perPhase, sizes))
        return false;

    upFactor = factor;
    tapsPerPhase = perPhase;
    stride = roundUp4 (perPhase);
    storage = sizes.prototype;
    numChannels = sizes.channels;

    const int n = factor * perPhase;
    const double fc = 0.5 / factor * 0.9;
    const double i0Beta = dspmath::besselI0ScaleFirst (9.0);
    taps.assign (static_cast<size_t> (storage), 0.0f);
    double sum = 0.0;
    for (int j = 0; j < n; ++j)
    {
        const double d = j - (n - 1) / 2.0;
        const double s = std::abs (d) < 1e-9 ? 2.0 * fc : dspmath::sin (2.0 * dspmath::pi * fc * d) / (dspmath::pi * d);
        const double r = (2.0 * j - n + 1) / static_cast<double> (n - 1);
        const double w = dspmath::besselI0ScaleFirst (9.0 * std::sqrt (std::max (0.0, 1.0 - r * r))) / i0Beta;
        const auto tap = static_cast<float> (s * w);
        taps[static_cast<size_t> (j)] = tap;
        sum += tap;
    }
    const auto scale = static_cast<float> (1.0 / sum);
    for (auto& t : taps)
        t *= scale;

    phases.assign (static_cast<size_t> (factor * stride), 0.0f);
    for (int p = 0; p < factor; ++p)
        for (int j = 0; j < perPhase; ++j)
            phases[static_cast<size_t> (p * stride + j)] = taps[static_cast<size_t> (p + j * factor)];
    wide = wideVectors && CpuFeatures::hasAvx2Fma();
    // The phases of each group of four, two by two: four taps of the even phase, then the odd's.
    pairedPhases.assign (wide ? static_cast<size_t> (factor / 4 * 4 * stride) : 0, 0.0f);
    for (int p = 0; wide && p + 1 < factor / 4 * 4; p += 2)
        for (int j = 0; j < stride; ++j)
            for (int odd = 0; odd < 2; ++odd)
                pairedPhases[static_cast<size_t> (p * stride + 2 * (j / 4 * 4) + odd * 4 + j % 4)] = phases[static_cast<size_t> ((p + odd) * stride + j)];

    upHistory.assign (static_cast<size_t> (numChannels * 2 * stride), 0.0f);
    upPosition.assign (static_cast<size_t> (numChannels), 0);
    downHistory.assign (static_cast<size_t> (numChannels * 2 * storage), 0.0f);
    downPosition.assign (static_cast<size_t> (numChannels), 0);
    return true;
}

void polyphaseOversampler::clear() noexcept
{
    std::fill (upHistory.begin(), upHistory.end(), 0.0f);
    std::fill (upPosition.begin(), upPosition.end(), 0);
    std::fill (downHistory.begin(), downHistory.end(), 0.0f);
    std::fill (downPosition.begin(), downPosition.end(), 0);
}

void polyphaseOversampler::interpolate (const float* const* input, int channelCount, int n, float* const* output) noexcept
{
    if (n < 1 || channelCount < 1 || input == nullptr || output == nullptr)
        return;
    const int count = std::min (channelCount, numChannels);
    const auto gain = static_cast<float> (upFactor);
    const int capacity = 2 * stride;
    for (int c = 0; c < count; ++c)
    {
        // The window of a base sample is [w, w + stride), newest first; runs of up to stride samples.
        float* history = upHistory.data() + c * capacity;
        int w = upPosition[static_cast<size_t> (c)];
        const float* in = input[c];
        float* out = output[c];
        for (int i = 0; i < n;)
        {
            const int run = std::min (stride, n - i);
            pushNewestFirst (history, capacity, stride, w, in + i, run);
#if defined(__x86_64__)
            // The wide loops take the phases in fours; the last phases of other factors follow.
            const int widePhases = wide ? upFactor / 4 * 4 : 0;
            if (widePhases > 0)
                interpolateRunWide (history + w - 1, run, pairedPhases.data(), stride, upFactor, gain, out + i * upFactor);
#else
            const int widePhases = 0;
#endif
            for (int k = 0; k < run; ++k)
            {
                const float* window = history + w - 1 - k;
                float* o = out + (i + k) * upFactor;
                int p = widePhases;
                for (; p + 4 <= upFactor; p += 4)
                    dot4 (window, 0, phases.data() + p * stride, stride, stride, gain, o + p);
                for (; p < upFactor; ++p)
                    o[p] = gain * dot (window, phases.data() + p * stride, stride);
            }
            w -= run;
            i += run;
        }
        upPosition[static_cast<size_t> (c)] = w;
    }
}

void polyphaseOversampler::decimate (int channel, const float* input, int m, float* output) noexcept
{
    if (channel < 0 || channel >= numChannels || m < 1)
        return;
    // The window of an output is [w, w + storage), newest first; runs of whole outputs' samples.
    float* history = downHistory.data() + channel * 2 * storage;
    int w = downPosition[static_cast<size_t> (channel)];
    const int capacity = 2 * storage;
    const int longestRun = (storage + 1) / upFactor;
    for (int i = 0; i < m;)
    {
        const int run = std::min (longestRun, m - i);
        const int fresh = run * upFactor;
        pushNewestFirst (history, capacity, storage, w, input + i * upFactor, fresh);
        // Output i + j's window starts (j + 1) * upFactor below w, each upFactor below the one before.
        int j = 0;
#if defined(__x86_64__)
        if (wide)
            j = decimateRunWide (history + w - upFactor, upFactor, run, taps.data(), storage, output + i);
#endif
        for (; j + 4 <= run; j += 4)
            dot4 (history + w - (j + 1) * upFactor, -upFactor, taps.data(), 0, storage, 1.0f, output + i + j);
        for (; j < run; ++j)
            output[i + j] = dot (history + w - (j + 1) * upFactor, taps.data(), storage);
        w -= fresh;
        i += run;
    }
    downPosition[static_cast<size_t> (channel)] = w;
}
} // namespace meridian::dsp
