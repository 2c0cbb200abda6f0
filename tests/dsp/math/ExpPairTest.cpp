#include "dsp/math/ExpPair.h"

#include <gtest/gtest.h>

#include <cmath>

using meridian::dsp::dspmath::expPair;

namespace
{
/** How far got is from the exact value, in units of the last place of the rounded value. */
double ulpsFrom (double got, long double exact)
{
    const auto rounded = static_cast<double> (exact);
    const double ulp = std::nextafter (std::abs (rounded), INFINITY) - std::abs (rounded);
    return static_cast<double> (std::abs (static_cast<long double> (got) - exact) / ulp);
}
} // namespace

TEST (ExpPair, BothPowersAreWithinOneAndAHalfUlpsOverTheRange)
{
    // Dense over the drive's range, sparser out to the edge, with offsets off the reduction's grid.
    double worst = 0.0, worstReciprocal = 0.0;
    for (int i = -400000; i <= 400000; ++i)
    {
        const double x = i * (80.0 / 400000.0) + 1e-7 * std::sin (i);
        const double far = i * (700.0 / 400000.0) + 1e-6 * std::cos (i);
        for (const double v : { x, far })
        {
            const auto e = expPair (v);
            worst = std::max (worst, ulpsFrom (e.value, std::exp (static_cast<long double> (v))));
            worstReciprocal = std::max (worstReciprocal, ulpsFrom (e.reciprocal, std::exp (-static_cast<long double> (v))));
        }
    }
    EXPECT_LE (worst, 1.5);
    EXPECT_LE (worstReciprocal, 1.5);
}

TEST (ExpPair, ExactWhereThePowerIsExact)
{
    const auto zero = expPair (0.0);
    EXPECT_EQ (zero.value, 1.0);
    EXPECT_EQ (zero.reciprocal, 1.0);
    const auto negativeZero = expPair (-0.0);
    EXPECT_EQ (negativeZero.value, 1.0);
    EXPECT_EQ (negativeZero.reciprocal, 1.0);
}
