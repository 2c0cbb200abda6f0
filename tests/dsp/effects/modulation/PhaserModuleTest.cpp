/*
 * Runs steady tones and noise through a phaser and checks the sweep rate, the notch position and
 * the level against allpass theory. One helper builds a new phaser per call, so no sweep position
 * or filter state carries over between measurements.
 */
#include "dsp/effects/modulation/PhaserModule.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/EffectsSignals.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace meridian::dsp;
namespace fx = vesper::test::effects;

namespace
{
constexpr double rate = 48000.0;

fx::Signal runMono (phaserModule::Settings settings, fx::Signal s)
{
    phaserModule p;
    p.prepare ({ rate, 64, 2 });
    // Snapping to the settings before the first block, and passing the same ones to process,
    // starts the run at its target values.
    p.snapTo (settings);
    fx::inBlocks (s, 64, [&] (float* d, int n) {
        float* ch[] { d };
        EXPECT_NO_ALLOCATION (p.process (ch, 1, n, settings));
    });
    return s;
}

/** 5 ms RMS envelope, one value per window (200 Hz). */
fx::Signal envelope (const fx::Signal& s)
{
    fx::Signal e;
    for (size_t i = 0; i + 240 <= s.size(); i += 240)
        e.push_back (static_cast<float> (fx::rms (s.data() + i, 240)));
    return e;
}
} // namespace

TEST (PhaserModule, NotchesSweepAtTheSetRate)
{
    for (float rateHz : { 0.5f, 2.0f, 5.0f })
    {
        SCOPED_TRACE (rateHz);
        // Half mix adds the dry signal and the allpass chain in equal parts, which is what makes
        // notches. As they sweep past the 1 kHz tone its level ripples, and the envelope picks
        // that up.
        phaserModule::Settings s { 0.5f, rateHz, 1.0f, 0.3f, 4 };
        const auto out = runMono (s, fx::sine (1000.0, rate, static_cast<int> (rate * 12), 0.5f));
        auto env = envelope (out);
        double mean = 0.0;
        for (float x : env)
            mean += x / static_cast<double> (env.size());
        for (auto& x : env)
            x -= static_cast<float> (mean);
        const double measured = fx::autocorrelationHz (env, 200.0, 200, -1, rateHz * 0.6, rateHz * 1.6);
        EXPECT_NEAR (measured, rateHz, rateHz * 0.03);
    }
}

TEST (PhaserModule, DepthZeroHoldsTheStagesAt707Hz)
{
    // Four allpasses at 707.1 Hz give 180 degrees at 707.1 * tan(pi/8): a notch at half mix.
    phaserModule::Settings s { 0.5f, 1.0f, 0.0f, 0.0f, 4 };
    // A stage turns the phase by 2 * atan(f / 707.1). At 292.9 Hz that is 45 degrees, so four
    // stages reach 180 and cancel the dry half.
    const double notchHz = 707.1067811865476 * std::tan (M_PI / 8.0);
    const auto notched = runMono (s, fx::sine (notchHz, rate, 48000, 0.5f));
    EXPECT_LT (fx::toDb (fx::rms (notched, 24000) / (0.5 / std::sqrt (2.0))), -40.0);
    // At three times the notch, about 879 Hz, the four stages add up to some 409 degrees. That is
    // 49 past a full turn, so the halves mostly add and lose only about 0.8 dB.
    const auto passed = runMono (s, fx::sine (3 * notchHz, rate, 48000, 0.5f));
    EXPECT_GT (fx::toDb (fx::rms (passed, 24000) / (0.5 / std::sqrt (2.0))), -6.0);
}

TEST (PhaserModule, FullMixIsTheAllpassChainAndFeedbackIsLimited)
{
    phaserModule::Settings s { 1.0f, 1.0f, 1.0f, 0.0f, 6 };
    const auto out = runMono (s, fx::sine (440.0, rate, 96000, 0.5f));
    // With no dry signal left there is nothing to cancel against, so the sine keeps its RMS of
    // about 0.354 even while the stages sweep.
    EXPECT_NEAR (fx::rms (out, 48000), 0.5 / std::sqrt (2.0), 0.01); // phase only
    s.feedback = 0.5f; // limited to 1/3 at full mix: stable
    const auto fed = runMono (s, fx::whiteNoise (96000, 1.0f));
    EXPECT_TRUE (fx::allFinite (fed));
    EXPECT_LT (fx::peak (fed), 8.0);
}
