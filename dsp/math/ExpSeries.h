#pragma once

namespace meridian::dsp::dspmath
{
/** e^r by Taylor series through r^13, for |r| <= ln(2) / 2: the reciprocal factorials
    1/13! ... 1/0!, highest first, for Horner's rule. */
inline constexpr double expSeries[] { 1.6059043836821613e-10, 2.08767569878681e-09, 2.505210838544172e-08, 2.755731922398589e-07,
                                      2.7557319223985893e-06, 2.48015873015873e-05, 0.0001984126984126984, 0.001388888888888889,
                                      0.008333333333333333, 0.041666666666666664, 0.16666666666666666, 0.5, 1.0, 1.0 };
} // namespace meridian::dsp::dspmath
