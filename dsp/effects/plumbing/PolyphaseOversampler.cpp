#include "dsp/effects/plumbing/PolyphaseOversampler.h"

#include "dsp/math/DspMath.h"
#include "dsp/math/KaiserWindow.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE__)
#include <xmmintrin.h>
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
            for (int k = 0; k < run; ++k)
            {
                const float* window = history + w - 1 - k;
                float* o = out + (i + k) * upFactor;
                int p = 0;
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
