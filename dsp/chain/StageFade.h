#pragma once

#include "dsp/effects/plumbing/StageSpec.h"

namespace meridian::dsp
{
/** The 15 ms switch fade of one chain stage: value 0 (off) to 1 (on), moved by `step`
    per sample. Audio thread after preparation. */
struct StageFade
{
    float value = 1.0f;
    float step = 1.0f;

    /** Value at the switch position and a 15 ms step (1 when the rate is not positive). */
    void prepare (const StageSpec& spec, bool on) noexcept;
};

/** One block of a fade: the gain runs from `from` to `to` over the first `count` samples. */
struct FadeSpan
{
    float from = 1.0f;
    float to = 1.0f;
    int count = 0;
    bool moving = false;
};

/** Advances the fade towards on or off for a block of n samples; n of 0 changes nothing. */
[[nodiscard]] FadeSpan fadeSpan (StageFade& fade, bool on, int n) noexcept;

/** Per channel, sample i becomes (wet - dry) * g + dry, with g the span's ramp. */
void crossfade (float* const* channels, const float* const* dry, int numChannels, const FadeSpan& span, int n) noexcept;
} // namespace meridian::dsp
