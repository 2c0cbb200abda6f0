/*
 * Measures the compressor from outside: its meters and output are compared with a static model, a
 * level or the untouched input. expectedReduction works out the reduction for a steady level, and
 * runCompressor returns what the module reports after its last block. The meter gives reduction as
 * a negative number of dB, so the tests flip its sign or use negative limits. Tests that watch a
 * change over time keep one compressor across calls, since its state must carry over.
 */
#include "dsp/effects/dynamics/Compressor.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/EffectsSignals.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace meridian::dsp;
namespace fx = vesper::test::effects;

namespace
{
constexpr double rate = 48000.0;

// Soft knee 8 dB wide, in dB over the threshold. At 0 it gives 1, and at 4 it gives 64 / 16 = 4,
// where it meets the straight line with slope 1.
double knee (double over)
{
    return over <= -4.0 ? 0.0 : over >= 4.0 ? over : (over + 4.0) * (over + 4.0) / 16.0;
}

/** Static reduction the Part asks for: feed-forward, or the feedback loop's equilibrium. */
double expectedReduction (int character, double levelDb, double thresholdDb, double ratio)
{
    // Feedback characters sense the level after the reduction, so the two forms differ in the
    // knee: at the threshold with 4:1, feed-forward gives 0.75 dB and feedback 1.33 dB, since 3 *
    // knee (-1.33) = 1.33.
    const bool isFeedback = character == compressor::opto || character == compressor::squash;
    if (! isFeedback)
        return (1.0 - 1.0 / ratio) * knee (levelDb - thresholdDb);
    double lo = 0.0, hi = 60.0; // u = (ratio - 1) * knee (level - u - threshold)
    for (int i = 0; i < 100; ++i)
    {
        const double mid = 0.5 * (lo + hi);
        // The left side never rises as mid grows, so there is a single crossing for the bisection
        // to find.
        if ((ratio - 1.0) * knee (levelDb - mid - thresholdDb) > mid)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

struct Run
{
    fx::Signal out;
    float reductionDb;
};

Run runCompressor (int character, const fx::Signal& in, double thresholdDb, double ratio, int release = 1)
{
    compressor c;
    EXPECT_TRUE (c.prepare ({ rate, 64, 1 }));
    c.setAmountState (0.0f);
    Run r { in, 0.0f };
    fx::inBlocks (r.out, 64, [&] (float* p, int n) {
        EXPECT_NO_ALLOCATION (c.process (&p, 1, n, {}, 1, release, 1.0f, static_cast<float> (thresholdDb), static_cast<float> (ratio), character));
    });
    r.reductionDb = c.gainReductionDb();
    return r;
}
} // namespace

TEST (Compressor, StaticGainCurvesOfTheFiveCharacters)
{
    // A square wave: its peak and RMS levels agree, so both detectors see the same level
    // (high enough that the side-chain's 30 Hz high-pass hardly tilts it).
    const double levels[] { -40.0, -26.0, -22.0, -18.0, -14.0, -8.0, -2.0 };
    for (int character = 0; character < 5; ++character)
        for (double ratio : { 2.0, 4.0, 10.0 })
            for (double levelDb : levels)
            {
                SCOPED_TRACE (testing::Message() << "character " << character << " ratio " << ratio << " level " << levelDb);
                // Two seconds per run let the gain settle. With the threshold at -20 dB the knee
                // spans -24 to -16, so the levels fall below, inside and above it.
                const auto in = fx::square (6000.0, rate, 96000, static_cast<float> (std::pow (10.0, levelDb / 20.0)));
                const auto r = runCompressor (character, in, -20.0, ratio, 2);
                EXPECT_NEAR (-r.reductionDb, expectedReduction (character, levelDb, -20.0, ratio), 0.15);
            }
}

TEST (Compressor, MakeUpBringsASteadySignalBackToItsLevel)
{
    // RMS -8 dBFS against -20 dB at 4:1: 12 dB over, 9 dB of reduction.
    const auto in = fx::sine (440.0, rate, static_cast<int> (rate * 6), static_cast<float> (std::pow (10.0, -8.0 / 20.0) * std::sqrt (2.0)));
    const auto r = runCompressor (compressor::smooth, in, -20.0, 4.0);
    EXPECT_NEAR (r.reductionDb, -9.0, 0.3);
    EXPECT_NEAR (fx::toDb (fx::rms (r.out, static_cast<int> (rate * 5)) / fx::rms (in, static_cast<int> (rate * 5))), 0.0, 1.0);
}

TEST (Compressor, QuietInputLeavesTheMakeUpAlone)
{
    // Peaks at -50.5 dBFS: inside the knee of a -48 dB threshold, below the -50 dBFS presence level.
    const auto in = fx::sine (440.0, rate, static_cast<int> (rate * 2), static_cast<float> (std::pow (10.0, -50.5 / 20.0)));
    compressor c;
    ASSERT_TRUE (c.prepare ({ rate, 64, 1 }));
    auto out = in;
    fx::inBlocks (out, 64, [&] (float* p, int n) { c.process (&p, 1, n, {}, 1, 1, 1.0f, -48.0f, 10.0f, compressor::punchy); });
    // At 2.5 dB below the threshold the knee still yields 0.14 dB, times 0.9 for 10:1 = 0.13, so
    // the meter must move while the make-up stays at exactly 0.
    EXPECT_LT (c.gainReductionDb(), -0.05f);
    EXPECT_EQ (c.makeupDb(), 0.0f);
}

TEST (Compressor, CharacterSwitchIsClickFreeAndAmountZeroRestoresTheInput)
{
    compressor c;
    ASSERT_TRUE (c.prepare ({ rate, 64, 1 }));
    auto in = fx::sine (220.0, rate, 96000, 0.5f);
    auto out = in;
    for (int i = 0; i < 96000; i += 64)
    {
        float* channel = out.data() + i;
        c.process (&channel, 1, 64, {}, 1, 1, 1.0f, -30.0f, 4.0f, i < 48000 ? compressor::punchy : compressor::opto);
    }
    double jump = 0.0;
    for (int i = 47000; i < 50000; ++i)
        jump = std::max (jump, static_cast<double> (std::abs (out[static_cast<size_t> (i)] - out[static_cast<size_t> (i - 1)])));
    // The steepest step of the input sine is about 0.0144; the output may reach 1.5 times that,
    // 0.0216.
    EXPECT_LT (jump, 0.5 * 2.0 * M_PI * 220.0 / rate * 1.5);

    auto tail = fx::sine (220.0, rate, 4800, 0.5f);
    const auto copy = tail;
    for (int i = 0; i < 4800; i += 64)
    {
        float* channel = tail.data() + i;
        c.process (&channel, 1, 64, {}, 1, 1, 0.0f, -30.0f, 4.0f, compressor::opto);
    }
    // The glide takes 960 samples, 15 blocks; starting at 1024 leaves one block to spare.
    for (int i = 1024; i < 4800; ++i) // 20 ms glide, then untouched
        ASSERT_EQ (tail[static_cast<size_t> (i)], copy[static_cast<size_t> (i)]) << i;
    EXPECT_EQ (c.gainReductionDb(), 0.0f);
}

TEST (Compressor, AutoReleaseMovesToTheSlowEndAfterSustainedReduction)
{
    // Release time after three seconds of 9 dB reduction: the time the meter needs to
    // come back from 9 dB to 3 dB once the input stops.
    auto releaseSeconds = [] (int release) {
        compressor c;
        EXPECT_TRUE (c.prepare ({ rate, 64, 1 }));
        auto loud = fx::sine (440.0, rate, static_cast<int> (rate * 3), static_cast<float> (std::pow (10.0, -8.0 / 20.0) * std::sqrt (2.0)));
        fx::inBlocks (loud, 64, [&] (float* p, int n) { c.process (&p, 1, n, {}, 1, release, 1.0f, -20.0f, 4.0f, compressor::smooth); });
        fx::Signal quiet (static_cast<size_t> (rate * 3), 0.0f);
        for (size_t i = 0; i < quiet.size(); i += 64)
        {
            float* channel = quiet.data() + i;
            c.process (&channel, 1, 64, {}, 1, release, 1.0f, -20.0f, 4.0f, compressor::smooth);
            // The meter is read once per block, so the time is good to 64 samples, 1.3 ms; a
            // release that never gets there counts as the full 3 s.
            if (c.gainReductionDb() > -3.0f)
                return static_cast<double> (i) / rate;
        }
        return 3.0;
    };
    const double automatic = releaseSeconds (0), fast = releaseSeconds (1), slow = releaseSeconds (2);
    // Fast and slow must lie well apart, or automatic being close to slow would prove nothing.
    EXPECT_LT (fast * 3.0, slow);
    EXPECT_NEAR (automatic, slow, 0.2 * slow);
}
