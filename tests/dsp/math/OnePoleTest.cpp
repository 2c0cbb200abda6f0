/*
 * Checks the coefficients of one-pole smoothers, whether derived from a time constant, a corner
 * frequency, a block length or a follower time. A decay is the share of the old state kept at each
 * step, and the matching coefficient is 1 minus that decay. The tests also cover the limits of
 * zero and infinite time and the rule that float arguments give float results.
 */
#include "dsp/math/OnePole.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>

using namespace meridian::dsp;

namespace
{
struct Rate
{
    double seconds;
    double sampleRate;
};

// The products run from 0.8 samples, shorter than one sample period, to 384000 samples.
constexpr Rate rates[] { { 0.0001, 8000.0 }, { 0.005, 44100.0 }, { 0.15, 48000.0 }, { 2.0, 192000.0 }, { 0.03, 768000.0 } };
} // namespace

TEST (OnePole, DecaysToOneOverEAfterOneTimeConstant)
{
    for (const auto& r : rates)
    {
        SCOPED_TRACE (r.seconds * r.sampleRate);
        const double decay = dspmath::onePoleDecay (r.seconds, r.sampleRate);
        // Applying the decay once per sample for the whole time constant has to leave 1/e of the
        // state.
        EXPECT_NEAR (std::pow (decay, r.seconds * r.sampleRate), std::exp (-1.0), 1e-10);
        EXPECT_EQ (dspmath::onePoleCoefficient (r.seconds, r.sampleRate), 1.0 - decay);

        const auto decayF = dspmath::onePoleDecay (static_cast<float> (r.seconds), static_cast<float> (r.sampleRate));
        EXPECT_NEAR (decayF, decay, 1e-6);
    }
}

TEST (OnePole, CornerPoleSitsAtTheCorner)
{
    for (const double hz : { 1.0, 50.0, 3000.0 })
        for (const double fs : { 44100.0, 96000.0 })
        {
            const double pole = dspmath::cornerDecay (hz, fs);
            // Solves pole = exp(-2 * pi * hz / fs) for hz, so the corner has to come back out of
            // the pole.
            EXPECT_NEAR (-std::log (pole) * fs / (2.0 * dspmath::pi), hz, hz * 1e-12) << hz << " " << fs;
            EXPECT_EQ (dspmath::cornerCoefficient (hz, fs), 1.0 - pole);
        }
}

// The float forms are part of float signal paths: they must stay in float, not round a double.
TEST (OnePole, KeepsTheCallersPrecision)
{
    static_assert (std::is_same_v<decltype (dspmath::onePoleDecay (0.04f, 48000.0f)), float>);
    static_assert (std::is_same_v<decltype (dspmath::cornerCoefficient (5.0f, 48000.0f)), float>);
    static_assert (std::is_same_v<decltype (dspmath::onePoleCoefficient (0.04, 48000.0)), double>);
}

TEST (OnePole, DegenerateTimesGiveAHoldOrAJump)
{
    // An infinite time keeps the state for good, with decay 1 and coefficient 0. A time of zero
    // takes over the input at once, with decay 0 and coefficient 1.
    constexpr double forever = std::numeric_limits<double>::infinity();
    EXPECT_EQ (dspmath::onePoleDecay (forever, 48000.0), 1.0);
    EXPECT_EQ (dspmath::onePoleCoefficient (forever, 48000.0), 0.0);
    EXPECT_EQ (dspmath::onePoleDecay (0.0, 48000.0), 0.0);
    EXPECT_EQ (dspmath::onePoleCoefficient (0.0f, 48000.0f), 1.0f);
}

TEST (OnePole, BlockDecayCompoundsTheSampleDecay)
{
    for (const auto& r : rates)
    {
        SCOPED_TRACE (r.seconds * r.sampleRate);
        const double perSample = dspmath::onePoleDecay (r.seconds, r.sampleRate);
        EXPECT_EQ (dspmath::blockDecay (1.0, r.seconds, r.sampleRate), perSample);
        for (const double n : { 2.0, 64.0, 4096.0 })
            EXPECT_NEAR (dspmath::blockDecay (n, r.seconds, r.sampleRate), std::pow (perSample, n), 1e-12);
    }
    // A block of no samples leaves the state as it was.
    EXPECT_EQ (dspmath::blockDecay (0.0f, 0.01f, 48000.0f), 1.0f);
}

TEST (OnePole, FollowerCoefficientStaysBelowOne)
{
    // A follower whose coefficient reached 1 would never move; one below a float's reach is 0.
    EXPECT_EQ (dspmath::followerCoefficient (0.0f, 48000.0), 0.0f);
    // 0.0001 ms at 48 kHz is 0.0048 samples, so the decay is about exp(-208), too small for a
    // float.
    EXPECT_EQ (dspmath::followerCoefficient (0.0001f, 48000.0), 0.0f);
    // The exact decay is about 1 - 2e-11, which would round to 1.0f; the result is held at
    // 0.99999994f, the largest float below 1.
    EXPECT_EQ (dspmath::followerCoefficient (1.0e9f, 48000.0), 0.99999994f);
    // The follower time is in milliseconds, so 100 stands for 0.1 s.
    EXPECT_EQ (dspmath::followerCoefficient (100.0f, 48000.0),
               static_cast<float> (dspmath::onePoleDecay (100.0f * 0.001, 48000.0)));
}
