#pragma once

#include "dsp/math/DspMath.h"

#include <cmath>

namespace meridian::dsp::dspmath
{
/** tan(pi*f/fs): the bilinear transform's pre-warped corner, through std::tan. Infinite
    towards f = fs/2; the callers clamp f below Nyquist first. */
template <typename T>
[[nodiscard]] T prewarp (T cornerHz, T sampleRate) noexcept
{
    return std::tan (T (pi) * cornerHz / sampleRate);
}

/** The same through dspmath::tan (the effect modules' portable route). */
[[nodiscard]] inline double portablePrewarp (double cornerHz, double sampleRate) noexcept
{
    return dspmath::tan (pi * cornerHz / sampleRate);
}
} // namespace meridian::dsp::dspmath
