#include "dsp/effects/drive/DiodePair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using meridian::dsp::DiodePair;

namespace
{
// The root by bisection in long double, from the residual itself.
double rootOf (double current, double resistance)
{
    const long double is = DiodePair::saturationCurrent, vt = DiodePair::thermalVoltage;
    const long double a = std::abs (current);
    long double lo = 0.0L, hi = a * resistance;
    for (int i = 0; i < 200; ++i)
    {
        const long double mid = 0.5L * (lo + hi);
        (2.0L * is * std::sinh (mid / vt) + mid / resistance > a ? hi : lo) = mid;
    }
    return static_cast<double> (std::copysign (0.5L * (lo + hi), static_cast<long double> (current)));
}
} // namespace

TEST (DiodePair, LandsWithinAMicrovoltOfTheRootAndRisesWithTheCurrent)
{
    // From the resistor's share to the diodes', through the crossing of the two where the
    // start is furthest off, at the drive's gains and beyond.
    for (double resistance : { 3.0e4, 3.48e4, 1.0e5, 3.68e5, 1.0e6 })
    {
        double last = 0.0;
        for (int i = 0; i <= 1400; ++i)
        {
            const double current = 1e-14 * std::pow (10.0, i / 100.0); // 10 fA to 1 A
            const double v = DiodePair::voltage (current, resistance);
            ASSERT_NEAR (v, rootOf (current, resistance), 1e-6) << current << " A, " << resistance << " Ohm";
            ASSERT_EQ (DiodePair::voltage (-current, resistance), -v);
            ASSERT_GE (v, last) << current << " A, " << resistance << " Ohm";
            last = v;
        }
    }
    EXPECT_EQ (DiodePair::voltage (0.0, 1.0e5), 0.0);
}

TEST (DiodePair, AbsurdCurrentsStayFiniteAndUnderTheDiodesVoltage)
{
    for (double current : { 1e6, 1e20, 1e30, static_cast<double> (std::numeric_limits<float>::max()) / 2350.0 })
    {
        const double v = DiodePair::voltage (current, 1.0e5);
        EXPECT_TRUE (std::isfinite (v)) << current;
        EXPECT_GT (v, 0.5) << current;
        EXPECT_LE (v, DiodePair::thermalVoltage * std::log (current / DiodePair::saturationCurrent) + 1e-9) << current;
        EXPECT_EQ (DiodePair::voltage (-current, 1.0e5), -v);
    }
}
