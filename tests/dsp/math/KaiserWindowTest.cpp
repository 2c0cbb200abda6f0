/*
 * Checks three ways of summing the Bessel function I0 against the standard library, then the shape
 * of the Kaiser window built on it. The window takes I0(beta) from the caller, so one value serves
 * all positions for that beta.
 */
#include "dsp/math/KaiserWindow.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace meridian::dsp;

TEST (KaiserWindow, BothBesselSeriesMatchTheLibrary)
{
    for (const double x : { 0.0, 1e-8, 0.5, 1.0, 5.0, 8.6, 9.0, 20.0, 53.0 })
    {
        SCOPED_TRACE (x);
        const double expected = std::cyl_bessel_i (0.0, x);
        // The tolerance scales with the result, which runs from 1 at x = 0 to more than 1e21 at x
        // = 53.
        EXPECT_NEAR (dspmath::besselI0 (x), expected, 4e-15 * expected);
        EXPECT_NEAR (dspmath::besselI0 (x, 1e-18), expected, 4e-15 * expected);
        EXPECT_NEAR (dspmath::besselI0ScaleFirst (x), expected, 4e-15 * expected);
    }
    EXPECT_EQ (dspmath::besselI0 (0.0), 1.0);
    EXPECT_EQ (dspmath::besselI0 (-3.0), dspmath::besselI0 (3.0));
}

TEST (KaiserWindow, PeaksAtTheCentreFallsSymmetricallyAndIsZeroOutside)
{
    for (const double beta : { 0.0, 5.0, 8.6, 9.0 })
    {
        SCOPED_TRACE (beta);
        const double i0Beta = dspmath::besselI0 (beta);
        EXPECT_EQ (dspmath::kaiserWindow (0.0, beta, i0Beta), 1.0);
        double previous = 1.0;
        for (double r = 0.05; r < 1.0; r += 0.05)
        {
            const double w = dspmath::kaiserWindow (r, beta, i0Beta);
            EXPECT_EQ (w, dspmath::kaiserWindow (-r, beta, i0Beta));
            // Equality is allowed because beta = 0 gives a flat window of ones.
            EXPECT_LE (w, previous);
            EXPECT_GT (w, 0.0);
            previous = w;
        }
        // Just inside the edge the window is still 1 / I0(beta), and at 1.0 itself it drops to 0.
        // For beta = 0 that is a step from 1 to 0.
        EXPECT_NEAR (dspmath::kaiserWindow (std::nextafter (1.0, 0.0), beta, i0Beta), 1.0 / i0Beta, 1e-6);
        for (const double r : { 1.0, -1.0, 1.5, -40.0 })
            EXPECT_EQ (dspmath::kaiserWindow (r, beta, i0Beta), 0.0) << r;
    }
}
