#pragma once

namespace meridian::dsp::detail
{
/** Turns each level in dB into its linear gain in place: g = 10^(v / 20), v / 20 taken in float
    as the limiter always did, the power in double, rounded once to float (so 0 dB is exactly 1).
    Levels under about -6000 dB, and NaN, give 0. The plain form adds where the vector form fuses,
    which the float rounding hides for all but a few values in a billion. */
using DecibelGainKernel = void (*) (float* values, int count) noexcept;

void decibelGainsPlain (float* values, int count) noexcept;
void decibelGainsAvx2 (float* values, int count) noexcept;

/** The fastest form this processor runs. */
DecibelGainKernel chooseDecibelGains() noexcept;

/** 10^(v / 20) as exp(r) x 2^w with w = round(v / 20 x log2(10)) and |r| <= ln(2) / 2: Taylor
    terms of exp, highest first, for Horner's rule. */
constexpr double expTaylorTerms[] { 1.6059043836821613e-10, 2.08767569878681e-09, 2.505210838544172e-08,
                                    2.755731922398589e-07,  2.7557319223985893e-06, 2.48015873015873e-05,
                                    0.0001984126984126984,  0.001388888888888889,  0.008333333333333333,
                                    0.041666666666666664,   0.16666666666666666,   0.5,
                                    1.0,                    1.0 };
constexpr double log2Of10 = 3.321928094887362;
constexpr double lnOf2 = 0.6931471805599453;
/** log2 of the smallest power worked out; below it the gain is 0 in float anyway. */
constexpr double lowestPowerOf2 = -1000.0;
} // namespace meridian::dsp::detail
