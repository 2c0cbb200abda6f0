#include "dsp/math/DspMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace meridian::dsp;

namespace
{
double ulpDistance (double a, double b)
{
    return std::abs (a - b) / std::max (std::numeric_limits<double>::denorm_min(), std::abs (std::nextafter (b, INFINITY) - b));
}
} // namespace

TEST (DspMath, TrigAgreesWithTheLibraryOverTheModulesRange)
{
    for (double x = -2000.0; x < 2000.0; x += 0.37)
    {
        SCOPED_TRACE (x);
        EXPECT_NEAR (dspmath::sin (x), std::sin (x), 4e-15 * std::max (1.0, std::abs (x) * 1e-3));
        EXPECT_NEAR (dspmath::cos (x), std::cos (x), 4e-15 * std::max (1.0, std::abs (x) * 1e-3));
    }
    for (double x = -1.5; x < 1.5; x += 0.013)
        EXPECT_LT (ulpDistance (dspmath::tan (x), std::tan (x)), 8.0) << x;
}

TEST (DspMath, TrigEdges)
{
    EXPECT_EQ (dspmath::sin (0.0), 0.0);
    EXPECT_LE (ulpDistance (dspmath::sin (M_PI / 2), 1.0), 1.0);
    EXPECT_TRUE (std::isnan (dspmath::sin (16777216.0)));
    EXPECT_TRUE (std::isnan (dspmath::sin (-16777216.0)));
    EXPECT_TRUE (std::isnan (dspmath::tan (16777216.0)));
    EXPECT_TRUE (std::isnan (dspmath::cos (std::numeric_limits<double>::quiet_NaN())));
    const double t = dspmath::tan (M_PI / 2);
    EXPECT_TRUE (std::isfinite (t));
    EXPECT_GT (std::abs (t), 1e15);
}

TEST (DspMath, LogAndExpEdgesAndAccuracy)
{
    EXPECT_EQ (dspmath::log2 (1.0), 0.0);
    EXPECT_EQ (dspmath::log2 (0.0), -INFINITY);
    EXPECT_TRUE (std::isnan (dspmath::log2 (-1.0)));
    EXPECT_EQ (dspmath::log2 (std::numeric_limits<double>::denorm_min()), -1074.0);
    EXPECT_EQ (dspmath::log2 (INFINITY), INFINITY);
    EXPECT_EQ (dspmath::exp2 (0.0), 1.0);
    EXPECT_EQ (dspmath::exp2 (1024.0), INFINITY);
    EXPECT_EQ (dspmath::exp2 (-1074.0), std::numeric_limits<double>::denorm_min());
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
    EXPECT_EQ (dspmath::tanh (25.0), 1.0);
    EXPECT_EQ (dspmath::tanh (-25.0), -1.0);
    EXPECT_NEAR (dspmath::tanh (0.01), std::tanh (0.01), 1e-17);
    for (double x = -19.0; x < 19.0; x += 0.011)
        EXPECT_NEAR (dspmath::tanh (x), std::tanh (x), 4e-16) << x;
}
