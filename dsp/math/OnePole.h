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
/** onePoleDecay of a time in ms for an envelope follower, as a float below 1: a decay a float
    cannot hold becomes 0, one that rounds up to 1 is held at the float just below it. */
[[nodiscard]] inline float followerCoefficient (float ms, double sampleRate) noexcept
{
    auto c = static_cast<float> (onePoleDecay (ms * 0.001, sampleRate));
    if (c < 1e-15f)
        c = 0.0f;
    if (c >= 1.0f)
        c = 0.99999994f;
    return c;
}
} // namespace meridian::dsp::dspmath
