#pragma once

#include "dsp/math/DspMath.h"

#include <cmath>

namespace meridian::dsp::dspmath
{
// The digital frequency maps of filter design, in the caller's number type.

/** 2*pi*f/fs: a frequency in radians per sample. */
template <typename T>
[[nodiscard]] T radiansPerSample (T hz, T sampleRate) noexcept
{
    return T (2) * T (pi) * hz / sampleRate;
}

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
