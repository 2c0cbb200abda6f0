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
    for (int c = 0; c < count; ++c)
    {
        float* history = upHistory.data() + c * 2 * stride;
        int w = upPosition[static_cast<size_t> (c)];
        const float* in = input[c];
        float* out = output[c];
        for (int i = 0; i < n; ++i)
        {
            if (w == 0)
                w = stride;
            history[w - 1] = in[i];
            history[w - 1 + stride] = in[i];
            --w;
            for (int p = 0; p < upFactor; ++p)
                out[i * upFactor + p] = gain * dot (history + w, phases.data() + p * stride, stride);
        }
        upPosition[static_cast<size_t> (c)] = w;
    }
}

void polyphaseOversampler::decimate (int channel, const float* input, int m, float* output) noexcept
{
    if (channel < 0 || channel >= numChannels || m < 1)
        return;
    float* history = downHistory.data() + channel * 2 * storage;
    int w = downPosition[static_cast<size_t> (channel)];
    for (int i = 0; i < m; ++i)
    {
        for (int k = 0; k < upFactor; ++k)
        {
            if (w == 0)
                w = storage;
            const float x = input[i * upFactor + k];
            history[w - 1] = x;
            history[w - 1 + storage] = x;
            --w;
        }
        output[i] = dot (history + w, taps.data(), storage);
    }
    downPosition[static_cast<size_t> (channel)] = w;
}
} // namespace meridian::dsp
