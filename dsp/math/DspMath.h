#pragma once

namespace meridian::dsp::dspmath
{
// Scalar maths of the effect modules. Pure, allocation-free, audio-thread safe.
// Arguments outside the reduction range give NaN rather than a slow path.

[[nodiscard]] double sin (double x) noexcept;   // NaN for |x| >= 2^24
[[nodiscard]] double cos (double x) noexcept;   // NaN for |x| >= 2^24
[[nodiscard]] double tan (double x) noexcept;   // NaN for |x| >= 2^24
[[nodiscard]] double log2 (double x) noexcept;  // -inf at 0, NaN below 0
[[nodiscard]] double exp2 (double x) noexcept;  // +inf from 1024, 0 from -1075 down
[[nodiscard]] double pow (double base, double exponent) noexcept;
[[nodiscard]] double tanh (double x) noexcept;
/** y[i] = tanh (x[i]) for n values, bit for bit; two at a time where the CPU allows. */
void tanhEach (const double* x, double* y, int n) noexcept;

inline constexpr double pi = 3.141592653589793;
inline constexpr double twoPi = 2.0 * pi;
inline constexpr double ln2 = 0.6931471805599453;
inline constexpr double log2e = 1.4426950408889634;

/** 1 - e^(-1/(T*fs)): one-pole smoothing coefficient for a time constant in seconds. */
[[nodiscard]] inline double smoothingCoefficient (double seconds, double sampleRate) noexcept
{
    return 1.0 - exp2 (-1.0 / (seconds * sampleRate) * log2e);
}

/** 1 - e^(-2*pi*f/fs): one-pole low-pass coefficient for a corner in Hz. */
[[nodiscard]] inline double lowpassCoefficient (double cornerHz, double sampleRate) noexcept
{
    return 1.0 - exp2 (-2.0 * pi * cornerHz / sampleRate * log2e);
}

/** e^x through exp2. */
[[nodiscard]] inline double exp (double x) noexcept { return exp2 (x * log2e); }
} // namespace meridian::dsp::dspmath

namespace meridian::dsp
{
/** Setter equality: within the smallest normal float or a relative float epsilon. */
[[nodiscard]] inline bool nearlyEqual (float a, float b) noexcept
{
    const float diff = a > b ? a - b : b - a;
    const float ma = a < 0.0f ? -a : a;
    const float mb = b < 0.0f ? -b : b;
    return diff <= 1.1754944e-38f || diff <= 1.1920929e-7f * (ma > mb ? ma : mb);
}

/** Magnitudes below 1e-15 become 0 (keeps states out of the denormal range). */
[[nodiscard]] inline float flushTiny (float x) noexcept
{
    return (x < 1e-15f && x > -1e-15f) ? 0.0f : x;
}

[[nodiscard]] inline double flushTiny (double x) noexcept
{
    return (x < 1e-15 && x > -1e-15) ? 0.0 : x;
}
} // namespace meridian::dsp
