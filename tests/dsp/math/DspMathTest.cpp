/*
 * Holds a set of elementary functions to the standard library within tight error bounds and pins
 * their results at the edges, such as zeros, infinities, subnormals, NaN and angles that are too
 * large. ulpDistance measures an error in steps of the double grid at the reference value. The
 * array form of tanh has a stricter rule: it must give the same bits as the scalar form, however
 * the array is split.
 */
#include "dsp/math/DspMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace meridian::dsp;

namespace
{
double ulpDistance (double a, double b)
{
    // The step is taken at b, so the reference goes second. Next to 1.0 the step is about 2.2e-16,
    // and an error of 4.4e-16 counts as 2.
    return std::abs (a - b) / std::max (std::numeric_limits<double>::denorm_min(), std::abs (std::nextafter (b, INFINITY) - b));
}
} // namespace

TEST (DspMath, TrigAgreesWithTheLibraryOverTheModulesRange)
{
    for (double x = -2000.0; x < 2000.0; x += 0.37)
    {
        SCOPED_TRACE (x);
        // The bound is absolute because a relative one would blow up where the sine crosses zero.
        // It grows with the angle beyond 1000, up to 8e-15 at 2000.
        EXPECT_NEAR (dspmath::sin (x), std::sin (x), 4e-15 * std::max (1.0, std::abs (x) * 1e-3));
        EXPECT_NEAR (dspmath::cos (x), std::cos (x), 4e-15 * std::max (1.0, std::abs (x) * 1e-3));
    }
    // Stays short of the poles at about 1.5708, where the tangent grows without bound.
    for (double x = -1.5; x < 1.5; x += 0.013)
        EXPECT_LT (ulpDistance (dspmath::tan (x), std::tan (x)), 8.0) << x;
}

TEST (DspMath, TrigEdges)
{
    EXPECT_EQ (dspmath::sin (0.0), 0.0);
    EXPECT_LE (ulpDistance (dspmath::sin (M_PI / 2), 1.0), 1.0);
    // 16777216 is 2^24. An angle of that size gives NaN instead of an inaccurate value, whatever
    // its sign.
    EXPECT_TRUE (std::isnan (dspmath::sin (16777216.0)));
    EXPECT_TRUE (std::isnan (dspmath::sin (-16777216.0)));
    EXPECT_TRUE (std::isnan (dspmath::tan (16777216.0)));
    EXPECT_TRUE (std::isnan (dspmath::cos (std::numeric_limits<double>::quiet_NaN())));
    // The double M_PI / 2 lies slightly below the true pole, so the tangent there is finite, about
    // 1.6e16.
    const double t = dspmath::tan (M_PI / 2);
    EXPECT_TRUE (std::isfinite (t));
    EXPECT_GT (std::abs (t), 1e15);
}

TEST (DspMath, LogAndExpEdgesAndAccuracy)
{
    EXPECT_EQ (dspmath::log2 (1.0), 0.0);
    EXPECT_EQ (dspmath::log2 (0.0), -INFINITY);
    EXPECT_TRUE (std::isnan (dspmath::log2 (-1.0)));
    // The smallest subnormal is 2^-1074, so the logarithm has to see past the exponent field,
    // which is zero for subnormals.
    EXPECT_EQ (dspmath::log2 (std::numeric_limits<double>::denorm_min()), -1074.0);
    EXPECT_EQ (dspmath::log2 (INFINITY), INFINITY);
    EXPECT_EQ (dspmath::exp2 (0.0), 1.0);
    EXPECT_EQ (dspmath::exp2 (1024.0), INFINITY);
    EXPECT_EQ (dspmath::exp2 (-1074.0), std::numeric_limits<double>::denorm_min());
    // 2^-1075 is exactly half the smallest subnormal, and the tie rounds to even, which is zero.
    EXPECT_EQ (dspmath::exp2 (-1075.0), 0.0);
    for (double x = 1e-300; x < 1e300; x *= 7.3)
        EXPECT_LT (ulpDistance (dspmath::log2 (x), std::log2 (x)), 4.0) << x;
    for (double x = -1000.0; x < 1000.0; x += 1.618)
        EXPECT_LT (ulpDistance (dspmath::exp2 (x), std::exp2 (x)), 4.0) << x;
}

TEST (DspMath, PowAndTanh)
{
    const double b = 0.05f;
    EXPECT_EQ (dspmath::pow (b, 0.0), 1.0);
    EXPECT_EQ (static_cast<float> (dspmath::pow (b, 1.0)), 0.05f);
    EXPECT_TRUE (std::isnan (dspmath::pow (b, std::numeric_limits<double>::quiet_NaN())));
    for (double y = 0.0; y <= 1.0; y += 0.01)
        EXPECT_LT (ulpDistance (dspmath::pow (b, y), std::pow (b, y)), 8.0) << y;
    // 1 - tanh(25) is about 4e-22, far less than half a step below 1, so the rounded result is
    // exactly 1.
    EXPECT_EQ (dspmath::tanh (25.0), 1.0);
    EXPECT_EQ (dspmath::tanh (-25.0), -1.0);
    EXPECT_NEAR (dspmath::tanh (0.01), std::tanh (0.01), 1e-17);
    for (double x = -19.0; x < 19.0; x += 0.011)
        EXPECT_NEAR (dspmath::tanh (x), std::tanh (x), 4e-16) << x;
}

TEST (DspMath, TanhEachHasTheBitsOfTanhInEveryLane)
{
    // Each side of every branch (near zero, the exp2 path, saturated), the edges themselves, the
    // rounding midpoints of exp2's exponent, the odd value left over, and NaN.
    constexpr double inf = std::numeric_limits<double>::infinity();
    std::vector<double> x { 0.0, -0.0, 1e-300, -1e-300, 0.0625, -0.0625, std::nextafter (0.0625, 0.0), std::nextafter (-0.0625, 0.0),
                            20.0, -20.0, std::nextafter (20.0, 21.0), -std::nextafter (20.0, 21.0), inf, -inf, 25.0, -25.0 };
    // At these x the product 2 * log2e * x is m + 0.5, where the rounding to a whole exponent tips
    // over; the offsets test both sides. The last one, 57.5, belongs to x of about 19.93, just
    // under the saturation edge at 20.
    for (int m = 1; m < 58; ++m)
        for (const double d : { -1e-12, 0.0, 1e-12 })
            x.push_back ((m + 0.5 + d) / (2.0 * dspmath::log2e));
    for (double v = -21.0; v < 21.0; v += 0.0137)
        x.push_back (v);
    x.push_back (0.3);
    // The extra element holds a 7 that shows whether anything is written past the end.
    std::vector<double> y (x.size() + 1, 7.0);
    dspmath::tanhEach (x.data(), y.data(), static_cast<int> (x.size()));
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double expected = dspmath::tanh (x[i]);
        // Compares bytes because == would accept 0.0 in place of -0.0.
        EXPECT_EQ (std::memcmp (&y[i], &expected, sizeof expected), 0) << x[i] << ": " << y[i] << " vs " << expected;
    }
    EXPECT_EQ (y.back(), 7.0); // nothing past n
    for (int n = 1; n <= 9; ++n) // every split into wide, narrow and single lanes
    {
        std::vector<double> few (static_cast<size_t> (n) + 1, 7.0);
        // Index 100 falls among the rounding midpoints, which start at index 16, so the short runs
        // use demanding inputs too.
        dspmath::tanhEach (x.data() + 100, few.data(), n);
        for (int i = 0; i < n; ++i)
        {
            const double expected = dspmath::tanh (x[static_cast<size_t> (100 + i)]);
            EXPECT_EQ (std::memcmp (&few[static_cast<size_t> (i)], &expected, sizeof expected), 0) << n << " " << i;
        }
        EXPECT_EQ (few.back(), 7.0) << n;
    }

    // The NaNs sit on both sides of an ordinary value, which must come out unchanged by its
    // neighbours.
    const double nan[3] { std::numeric_limits<double>::quiet_NaN(), 0.5, -std::numeric_limits<double>::quiet_NaN() };
    double out[3] {};
    dspmath::tanhEach (nan, out, 3);
    EXPECT_TRUE (std::isnan (out[0]));
    EXPECT_EQ (out[1], dspmath::tanh (0.5));
    EXPECT_TRUE (std::isnan (out[2]));
}
