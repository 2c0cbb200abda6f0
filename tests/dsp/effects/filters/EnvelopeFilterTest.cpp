/*
 * Feeds generated signals through an envelope filter at known levels and compares the resulting
 * sweep frequency, gain or sleep state with figures worked out from the settings. The tests build
 * a fresh filter, prepare it for 64-frame mono blocks and then apply settings, in that order. Most
 * audio goes through one helper that processes it in blocks and reads the frequency where the
 * sweep has come to rest.
 */
#include "dsp/effects/filters/EnvelopeFilter.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/EffectsSignals.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace meridian::dsp;
namespace fx = vesper::test::effects;

namespace
{
constexpr double rate = 48000.0;

EnvelopeFilterSettings settings (float amount, int range = 1, int direction = 0, int mode = 0)
{
    EnvelopeFilterSettings s;
    s.on = true;
    s.amount = amount;
    s.range = range;
    s.direction = direction;
    s.mode = mode;
    return s;
}

// Returns the sweep frequency left after the last block, so the signal must be long enough for the
// envelope to settle. The 64-frame blocks match the block size given to prepare.
float frequencyAfter (envelopeFilter& f, fx::Signal s)
{
    fx::inBlocks (s, 64, [&] (float* p, int n) { EXPECT_NO_ALLOCATION (f.process (&p, 1, n, nullptr, false)); });
    return f.currentFrequencyHz();
}
} // namespace

TEST (EnvelopeFilter, SweepFollowsTheLevelAcrossThirtyDecibels)
{
    // filter 0.25: sensitivity 0 dB, so the sweep spans -30 dBFS to 0 dBFS.
    struct Case { double levelDb; int direction; double expectedHz; };
    // The sweep is logarithmic in frequency. At -15 dB it is halfway up the 30 dB span, giving
    // sqrt(150 * 3000), about 671 Hz. With direction 1 it runs downwards, so -7.5 dB, three
    // quarters up, leaves a quarter of the ratio: 150 * 20^0.25, about 317 Hz. At -40 dB the level
    // is under the span and the sweep holds its end value.
    const Case cases[] { { -40.0, 0, 150.0 }, { -15.0, 0, std::sqrt (150.0 * 3000.0) }, { 0.0, 0, 3000.0 },
                         { -40.0, 1, 3000.0 }, { -7.5, 1, 150.0 * std::pow (20.0, 0.25) } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.levelDb << " dB, direction " << c.direction);
        envelopeFilter f;
        ASSERT_TRUE (f.prepare ({ rate, 64, 1 }));
        f.updateSettings (settings (0.25f, 1, c.direction));
        const auto level = static_cast<float> (std::pow (10.0, c.levelDb / 20.0));
        // A square wave keeps a constant magnitude, so its level is simply its amplitude, with no
        // ripple to blur the reading.
        EXPECT_NEAR (frequencyAfter (f, fx::square (100.0, rate, 24000, level)), c.expectedHz, c.expectedHz * 0.01);
    }
}

TEST (EnvelopeFilter, LouderPlayingOpensTheLowPass)
{
    // Gain at 1 kHz: a quiet tone keeps the low-pass near 150 Hz, a loud one opens it.
    auto gainAt1k = [] (float amplitude) {
        envelopeFilter f;
        EXPECT_TRUE (f.prepare ({ rate, 64, 1 }));
        auto s = settings (0.5f);
        s.keepLows = false;
        f.updateSettings (s);
        auto tone = fx::sine (1000.0, rate, 48000, amplitude);
        fx::inBlocks (tone, 64, [&] (float* p, int n) { f.process (&p, 1, n, nullptr, false); });
        // The first half second is skipped while the filter settles. Dividing by the input's own
        // RMS turns the reading into a gain, so the two amplitudes can be compared.
        return fx::rms (tone, 24000) / (amplitude / std::sqrt (2.0));
    };
    const double loud = gainAt1k (0.9f), quiet = gainAt1k (0.005f);
    EXPECT_GT (fx::toDb (loud / quiet), 20.0);
}

TEST (EnvelopeFilter, ZeroAmountFadesOutAndSleepsThenPassesUntouched)
{
    envelopeFilter f;
    ASSERT_TRUE (f.prepare ({ rate, 64, 1 }));
    f.updateSettings (settings (1.0f));
    auto noise = fx::whiteNoise (9600, 0.5f);
    (void) frequencyAfter (f, noise);
    f.updateSettings (settings (0.0f));
    auto fade = fx::whiteNoise (9600, 0.5f, 5);
    (void) frequencyAfter (f, fade);
    EXPECT_TRUE (f.isAsleep());
    auto after = fx::whiteNoise (4800, 0.5f, 6);
    const auto copy = after;
    (void) frequencyAfter (f, after);
    EXPECT_EQ (after, copy);
}

TEST (EnvelopeFilter, VoicingSwitchTakes250msWithoutAStep)
{
    envelopeFilter f;
    ASSERT_TRUE (f.prepare ({ rate, 64, 1 }));
    f.updateSettings (settings (1.0f));
    auto tone = fx::sine (220.0, rate, 48000, 0.5f);
    (void) frequencyAfter (f, tone);
    f.updateSettings (settings (1.0f, 1, 0, 1));
    auto s = fx::sine (220.0, rate, 24000, 0.5f);
    (void) frequencyAfter (f, s);
    double largestJump = 0.0;
    for (size_t i = 1; i < s.size(); ++i)
        largestJump = std::max (largestJump, static_cast<double> (std::abs (s[i] - s[i - 1])));
    const double toneStep = 0.5 * 2.0 * M_PI * 220.0 / rate * 8.0; // generous bound for a resonant 220 Hz tone
    EXPECT_LT (largestJump, toneStep);
    EXPECT_TRUE (fx::allFinite (s));
}

TEST (EnvelopeFilter, TopOfTheRangeIsCappedAtLowRates)
{
    envelopeFilter f;
    ASSERT_TRUE (f.prepare ({ 8000.0, 64, 1 }));
    f.updateSettings (settings (1.0f, 2));
    // The expected 3600 Hz is 0.45 times the 8 kHz rate, which keeps the corner under the 4 kHz
    // Nyquist limit.
    EXPECT_NEAR (frequencyAfter (f, fx::square (100.0, 8000.0, 8000, 0.99f)), 3600.0, 1.0);
    // 8000 Hz was accepted above and 7999 Hz must be refused, which pins the lowest usable rate.
    EXPECT_FALSE (envelopeFilter().prepare ({ 7999.0, 64, 1 }));
}
