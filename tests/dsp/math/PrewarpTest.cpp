/*
 * Checks the prewarped corner tan(pi * hz / fs) used with the bilinear transform: that it maps
 * back to the wanted frequency, that its portable and float forms agree with it, and that it rises
 * steeply towards Nyquist.
 */
#include "dsp/math/Prewarp.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace meridian::dsp;

TEST (Prewarp, MapsTheCornerBackThroughTheBilinearTransform)
{
    // Each corner is a share of the sample rate, and 0.5 would be Nyquist, where the tangent has
    // its pole.
    for (const double fs : { 8000.0, 44100.0, 48000.0, 192000.0 })
        for (const double share : { 1e-5, 0.01, 0.125, 0.25, 0.45, 0.49 })
        {
            const double hz = share * fs;
            SCOPED_TRACE (hz);
            const double k = dspmath::prewarp (hz, fs);
            EXPECT_NEAR (std::tan (dspmath::radiansPerSample (hz, fs) / 2.0), k, 4e-15 * k);
            // The arctangent undoes the warping and returns the corner in radians per sample.
            EXPECT_NEAR (2.0 * std::atan (k), 2.0 * dspmath::pi * hz / fs, 1e-14);
            EXPECT_NEAR (dspmath::portablePrewarp (hz, fs), k, 8e-16 * k);
            // Float near Nyquist is ill-conditioned: tan's slope magnifies the rounding of pi*f/fs.
            EXPECT_NEAR (dspmath::prewarp (static_cast<float> (hz), static_cast<float> (fs)), k, 1e-5 * k);
        }
    // A quarter of the sample rate gives tan(pi / 4), which is 1.
    EXPECT_NEAR (dspmath::prewarp (12000.0, 48000.0), 1.0, 1e-15);
    EXPECT_EQ (dspmath::radiansPerSample (24000.0, 48000.0), dspmath::pi);
    EXPECT_EQ (dspmath::radiansPerSample (1.0f, 4.0f), static_cast<float> (dspmath::pi / 2.0));
    EXPECT_EQ (dspmath::prewarp (0.0, 48000.0), 0.0);
}

TEST (Prewarp, GrowsWithoutBoundTowardsNyquist)
{
    double previous = 0.0;
    for (double share = 0.05; share < 0.5; share += 0.05)
    {
        const double k = dspmath::prewarp (share * 48000.0, 48000.0);
        EXPECT_GT (k, previous) << share;
        previous = k;
    }
    // tan(0.4999 * pi) is about 3183, so the bound sits just below it.
    EXPECT_GT (dspmath::prewarp (0.4999 * 48000.0, 48000.0), 3000.0);
}
