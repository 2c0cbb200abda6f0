#pragma once

namespace meridian::dsp::detail
{
/** Turns each level in dB into its linear gain in place: g = 10^(v / 20), v / 20 taken in float
    as the limiter always did, the power in double, rounded once to float (so 0 dB is exactly 1).
    Levels under about -6000 dB, and NaN, give 0; levels over about +770 dB give +inf. The plain
    form adds where the vector form fuses, which the float rounding hides for all but a few values
    in a billion. */
using DecibelGainKernel = void (*) (float* values, int count) noexcept;

void decibelGainsPlain (float* values, int count) noexcept;
void decibelGainsAvx2 (float* values, int count) noexcept;

/** The fastest form this processor runs. */
DecibelGainKernel chooseDecibelGains() noexcept;

/** 10^(v / 20) as exp(r) x 2^w with w = round(v / 20 x log2(10)) and |r| <= ln(2) / 2; exp(r) by
    dspmath::expSeries. */
constexpr double log2Of10 = 3.321928094887362;
/** log2 of the smallest power worked out; below it the gain is 0 in float anyway. */
constexpr double lowestPowerOf2 = -1000.0;
/** log2 of the largest; above it the gain is +inf in float anyway, and w stays an int. */
constexpr double highestPowerOf2 = 200.0;
} // namespace meridian::dsp::detail
