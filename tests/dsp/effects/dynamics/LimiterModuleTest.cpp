#include "dsp/effects/dynamics/LimiterModule.h"
#include "dsp/effects/plumbing/PolyphaseOversampler.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/EffectsSignals.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace meridian::dsp;
namespace fx = vesper::test::effects;

namespace
{
constexpr double rate = 48000.0;

/** Full-scale square waves of several pitches, single-sample clicks and a burst of noise. */
fx::Signal torture (std::uint32_t seed)
{
    fx::Signal s;
    for (double hz : { 50.0, 997.0, 5000.0, 11025.0, 15999.0 })
    {
        const auto part = fx::square (hz, rate, 9600, 1.0f);
        s.insert (s.end(), part.begin(), part.end());
    }
    fx::Signal clicks (24000, 0.0f);
    for (int i = 100; i < 24000; i += 997)
        clicks[static_cast<size_t> (i)] = (i / 997) % 2 == 0 ? 1.0f : -1.0f;
    s.insert (s.end(), clicks.begin(), clicks.end());
    auto noise = fx::whiteNoise (9600, 1.0f, seed);
    for (auto& x : noise)
        x = x > 0.0f ? 1.0f : -1.0f; // full-scale random signs
    s.insert (s.end(), noise.begin(), noise.end());
    return s;
}

/** Largest value of the signal reconstructed at 8x (the peaks between samples). */
double interSamplePeak (const fx::Signal& s)
{
    polyphaseOversampler o;
    EXPECT_TRUE (o.design (8, 1, 64));
    fx::Signal up (s.size() * 8);
    const float* in[] { s.data() };
    float* out[] { up.data() };
    o.interpolate (in, 1, static_cast<int> (s.size()), out);
    return fx::peak (up);
}

void runStereo (limiterModule& l, fx::Signal& a, fx::Signal& b, int block = 64)
{
    for (size_t i = 0; i < a.size(); i += static_cast<size_t> (block))
    {
        const int n = static_cast<int> (std::min<size_t> (static_cast<size_t> (block), a.size() - i));
        float* ch[] { a.data() + i, b.data() + i };
        EXPECT_NO_ALLOCATION (l.process (ch, 2, n));
    }
}
} // namespace

TEST (LimiterModule, NothingPassesTheCeilingNotEvenBetweenSamples)
{
    for (float ceiling : { -0.1f, -0.3f, -3.0f })
    {
        SCOPED_TRACE (ceiling);
        limiterModule l;
        ASSERT_TRUE (l.prepare ({ rate, 64, 2 }, limiterSettingsForCeiling (ceiling)));
        auto left = torture (1), right = torture (2);
        for (auto& x : right)
            x = -x;
        runStereo (l, left, right);
        const double limit = std::pow (10.0, ceiling / 20.0);
        EXPECT_LE (fx::peak (left), limit);
        EXPECT_LE (fx::peak (right), limit);
        EXPECT_LE (interSamplePeak (left), limit);
        EXPECT_LE (interSamplePeak (right), limit);
        EXPECT_GT (fx::peak (left), limit * 0.7); // limited, not muted
    }
}

TEST (LimiterModule, SquareWaveSitsAtTheThresholdAndSpikesAreCaughtAhead)
{
    limiterModule l;
    ASSERT_TRUE (l.prepare ({ rate, 64, 2 }, limiterSettingsForCeiling (-0.3f)));
    EXPECT_EQ (l.latencySamples(), 15 + 48);
    auto a = fx::square (200.0, rate, 48000, 1.0f), b = a;
    runStereo (l, a, b);
    EXPECT_NEAR (fx::toDb (interSamplePeak (fx::Signal (a.begin() + 24000, a.end()))), -1.3, 0.3);

    limiterModule spike;
    ASSERT_TRUE (spike.prepare ({ rate, 64, 2 }, limiterSettingsForCeiling (-0.3f)));
    auto s = fx::impulse (4800, 1000, 1.0f), t = fx::Signal (4800, 0.0f);
    runStereo (spike, s, t);
    EXPECT_LE (fx::peak (s), std::pow (10.0, -0.3 / 20.0));
    EXPECT_GT (fx::peak (s), 0.5);
}

TEST (LimiterModule, CeilingLowersSmoothlyAndRisesAtOnce)
{
    limiterModule l;
    ASSERT_TRUE (l.prepare ({ rate, 64, 2 }, limiterSettingsForCeiling (-0.1f)));
    fx::Signal a (64, 0.0f), b (64, 0.0f);
    runStereo (l, a, b);
    l.setParameters (limiterSettingsForCeiling (-3.0f));
    runStereo (l, a, b); // 256 oversampled steps of a 2 ms glide
    EXPECT_LT (l.currentThresholdDb(), -1.1);
    EXPECT_GT (l.currentThresholdDb(), -4.0);
    for (int i = 0; i < 20; ++i)
        runStereo (l, a, b);
    EXPECT_NEAR (l.currentThresholdDb(), -4.0, 1e-4);
    l.setParameters (limiterSettingsForCeiling (-0.1f));
    EXPECT_NEAR (l.currentThresholdDb(), -1.1, 1e-6);
}

TEST (LimiterModule, BypassRingDelaysByTheLatencyAndBadPreparesRefuse)
{
    limiterModule l;
    ASSERT_TRUE (l.prepare ({ rate, 64, 2 }, limiterSettingsForCeiling (-0.3f)));
    LimiterBypassRing ring;
    ring.prepare (l.latencySamples(), 2);
    auto a = fx::whiteNoise (4800, 0.5f);
    const auto input = a;
    auto b = a;
    for (int i = 0; i < 4800; i += 64)
    {
        float* ch[] { a.data() + i, b.data() + i };
        EXPECT_NO_ALLOCATION (ring.delay (ch, 2, 64));
    }
    for (int i = 63; i < 4800; ++i)
        ASSERT_EQ (a[static_cast<size_t> (i)], input[static_cast<size_t> (i - 63)]);

    // Quiet material passes the limiter delayed by the same latency.
    auto quiet = fx::sine (440.0, rate, 4800, 0.1f), quiet2 = quiet;
    const auto quietIn = quiet;
    runStereo (l, quiet, quiet2);
    EXPECT_NEAR (quiet[2000], quietIn[2000 - 63], 2e-3f);

    limiterModule refused;
    EXPECT_FALSE (refused.prepare ({ 0.0, 64, 2 }, {}));
    EXPECT_FALSE (refused.prepare ({ rate, 64, 17 }, {}));
    EXPECT_EQ (refused.latencySamples(), 0);
}

TEST (LimiterModule, MoreChannelsThanPreparedPassAndALayoutChangeResets)
{
    limiterModule l;
    ASSERT_TRUE (l.prepare ({ rate, 64, 2 }, limiterSettingsForCeiling (-0.3f)));
    auto a = fx::square (100.0, rate, 64, 1.0f), b = a, c = a;
    const auto copy = a;
    float* three[] { a.data(), b.data(), c.data() };
    l.process (three, 3, 64);
    EXPECT_EQ (a, copy);

    auto loudL = fx::square (100.0, rate, 4800, 1.0f), loudR = loudL;
    runStereo (l, loudL, loudR);
    fx::Signal mono (256, 0.25f);
    for (int i = 0; i < 256; i += 64)
    {
        float* one[] { mono.data() + i };
        l.process (one, 1, 64);
    }
    // Reset: the delay starts from silence and the gain from 0 dB, not from the loud past
    // (which would still hold about -1.2 dB here).
    EXPECT_LT (std::abs (mono[10]), 1e-3f);
    EXPECT_NEAR (mono[240], 0.25f, 0.003f);
}

TEST (LimiterModule, QuietPassagesGiveTheSameSoundInAnyBlockSize)
{
    // Under the ceiling whole blocks pass at unity; the running maximum they leave must be the one
    // the sample loop would leave, so that a lowered ceiling and a later spike land alike.
    auto render = [] (std::initializer_list<int> sizes) {
        limiterModule l;
        EXPECT_TRUE (l.prepare ({ rate, 512, 2 }, limiterSettingsForCeiling (-0.1f)));
        auto a = fx::sine (441.0, rate, 24000, 0.6f), b = fx::sine (1201.0, rate, 24000, 0.3f);
        for (int i = 9490; i < 9580; ++i) // a smooth swell to 0.84 (a peak at 9551), under the first ceiling
        {
            const double w = i < 9530 ? 0.5 - 0.5 * std::cos (3.141592653589793 * (i - 9490) / 40.0)
                            : i < 9562 ? 1.0
                                       : 0.5 + 0.5 * std::cos (3.141592653589793 * (i - 9562) / 18.0);
            a[static_cast<size_t> (i)] *= static_cast<float> (1.0 + 0.4 * w);
        }
        const std::vector<int> pieces (sizes);
        for (size_t i = 0, k = 0; i < a.size(); ++k)
        {
            if (i == 9600) // the swell is still in the look-ahead window
                l.setParameters (limiterSettingsForCeiling (-20.0f));
            auto n = std::min<size_t> (static_cast<size_t> (pieces[k % pieces.size()]), a.size() - i);
            if (i < 9600 && i + n > 9600)
                n = 9600 - i; // the change lands on the same sample in every run
            float* ch[] { a.data() + i, b.data() + i };
            l.process (ch, 2, static_cast<int> (n));
            i += n;
        }
        a.insert (a.end(), b.begin(), b.end());
        return a;
    };
    const auto reference = render ({ 64 });
    EXPECT_EQ (render ({ 1, 7, 333, 16, 512 }), reference);
    EXPECT_EQ (render ({ 512 }), reference);
}

TEST (LimiterModule, TheReductionHoldsWhileThePeakIsInTheWindow)
{
    // A steady level with one spike: the gain the spike needs holds from the moment the spike
    // enters the look-ahead until it leaves, in every block size, and recovers only after it.
    for (const int block : { 1, 7, 64, 480 })
    {
        SCOPED_TRACE (block);
        limiterModule l;
        ASSERT_TRUE (l.prepare ({ rate, 480, 2 }, limiterSettingsForCeiling (-0.3f)));
        const int latency = l.latencySamples(), spike = 4000, lookAhead = 48;
        fx::Signal a (9000, 0.1f), b (9000, 0.1f);
        a[static_cast<size_t> (spike)] = 2.0f;
        runStereo (l, a, b, block);
        // Away from the spike's own smear through the oversampler (16 samples each side).
        const int out = spike + latency;
        const double held = b[static_cast<size_t> (out - lookAhead + 18)] / 0.1;
        EXPECT_LT (held, 0.7);
        for (int n = out - lookAhead + 18; n <= out - 18; ++n)
            EXPECT_NEAR (b[static_cast<size_t> (n)] / 0.1, held, 1e-5) << n;
        EXPECT_GT (b[static_cast<size_t> (out + 400)] / 0.1, held * 1.05); // recovering
    }
}
