#pragma once

#include "dsp/math/DspMath.h"

#include <cmath>

namespace meridian::dsp::dspmath
{
// One-pole coefficients through std::exp, in the caller's number type (float stays float).
// The exp2-based forms of the effect modules are smoothingCoefficient and lowpassCoefficient.

/** e^(-1/(T*fs)): the per-sample decay of a time constant in seconds. */
template <typename T>
[[nodiscard]] T onePoleDecay (T seconds, T sampleRate) noexcept
{
    return std::exp (T (-1) / (seconds * sampleRate));
}

/** 1 - e^(-1/(T*fs)): the share of the distance to the target covered per sample. */
template <typename T>
[[nodiscard]] T onePoleCoefficient (T seconds, T sampleRate) noexcept
{
    return T (1) - onePoleDecay (seconds, sampleRate);
}

/** e^(-n/(T*fs)): the decay over a block of n samples. */
template <typename T>
[[nodiscard]] T blockDecay (T numSamples, T seconds, T sampleRate) noexcept
{
    return std::exp (-numSamples / (seconds * sampleRate));
}

/** e^(-2*pi*f/fs): the pole of a one-pole low-pass with its corner at f. */
template <typename T>
[[nodiscard]] T cornerDecay (T cornerHz, T sampleRate) noexcept
{
    return std::exp (T (-2) * T (pi) * cornerHz / sampleRate);
}

/** 1 - e^(-2*pi*f/fs): the low-pass gain per sample for a corner at f. */
template <typename T>
[[nodiscard]] T cornerCoefficient (T cornerHz, T sampleRate) noexcept
{
    return T (1) - cornerDecay (cornerHz, sampleRate);
}
} // namespace meridian::dsp::dspmath
