/*
 * Computes a stage's on/off gain block by block and applies it as a wet/dry mix. fadeSpan advances
 * the caller's StageFade and returns the ramp for that block; crossfade applies the ramp and keeps
 * no state. Both need the same n, or the ramp applied and the stored value drift apart.
 */
#include "dsp/chain/StageFade.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace meridian::dsp
{
namespace
{
bool isSteady (float value, float target) noexcept
{
    if (! std::isfinite (value))
        return value == target;
    const float difference = std::abs (value - target);
    // Near 0 the relative limit shrinks with the value, so only the tiny absolute limit can accept
    // it there.
    return difference <= std::numeric_limits<float>::min()
           || difference <= std::max (std::abs (value), target) * 1.1920929e-7f;
}
} // namespace

void StageFade::prepare (const StageSpec& spec, bool on) noexcept
{
    const double sampleRate = spec.sampleRate;
    value = on ? 1.0f : 0.0f;
    // At 48 kHz this is 1000 / 720000 = 1/720, so a full fade lasts 720 samples.
    step = sampleRate > 0.0 ? static_cast<float> (1000.0 / (15.0 * sampleRate)) : 1.0f;
}

FadeSpan fadeSpan (StageFade& fade, bool on, int n) noexcept
{
    const float target = on ? 1.0f : 0.0f;
    if (isSteady (fade.value, target) || n <= 0)
        return { fade.value, fade.value, 0, false };

    // From 0 to 1 at 1/720 per sample with n = 512, all 512 samples ramp and the value ends near
    // 0.711; the next block needs only about 208.
    const double needed = std::ceil (std::abs (target - fade.value) / std::max (fade.step, 1e-9f));
    const int count = static_cast<int> (std::clamp (needed, 1.0, static_cast<double> (n)));
    const float old = fade.value;
    const float moved = static_cast<float> (count) * fade.step;
    fade.value = target > old ? std::min (1.0f, old + moved) : std::max (0.0f, old - moved);
    if (! std::isfinite (old))
        fade.value = target;
    return { std::isfinite (old) ? old : target, fade.value, count, true };
}

void crossfade (float* const* channels, const float* const* dry, int numChannels, const FadeSpan& span, int n) noexcept
{
    const float slope = span.count > 0 ? (span.to - span.from) / static_cast<float> (span.count) : 0.0f;
    for (int c = 0; c < numChannels; ++c)
    {
        float* wet = channels[c];
        const float* d = dry[c];
        for (int i = 0; i < n; ++i)
        {
            const float g = i < span.count ? span.from + static_cast<float> (i) * slope : span.to;
            wet[i] = (wet[i] - d[i]) * g + d[i];
        }
    }
}
} // namespace meridian::dsp
