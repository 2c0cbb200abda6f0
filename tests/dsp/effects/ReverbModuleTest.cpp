/*
 * Checks the reverb against its own arithmetic: tank lengths, decay time, predelay, and how it
 * takes a NaN and a clear. The sounding tests prepare a module, push a snapshot into it and then
 * feed it 64-sample blocks. For the decay test impulseResponse records the wet signal, lowBandRt60
 * measures its decay and askedRt60 works out the time to expect from the room size. Each test
 * makes its own modules, so no tail passes between them.
 */
#include "dsp/effects/ReverbModule.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/EffectsSignals.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace meridian::dsp;
namespace fx = vesper::test::effects;

namespace
{
constexpr double rate = 48000.0;

ParameterSnapshot reverbSnapshot (int type, float predelayMs)
{
    ParameterSnapshot s;
    s.reverbType = type;
    s.reverbMix = 100.0f;
    s.reverbDecay = 1.0f;
    s.reverbPredelay = predelayMs;
    s.reverbHpfHz = 40.0f;
    return s;
}

// Needs a module prepared for one channel. The dry impulse is expected at unity gain even at full
// mix, and no comb can answer at sample 0, so subtracting 1 there leaves the reverb alone.
fx::Signal impulseResponse (reverbModule& r, int numSamples)
{
    auto s = fx::impulse (numSamples, 0, 1.0f);
    fx::inBlocks (s, 64, [&] (float* p, int n) {
        float* ch[] { p };
        EXPECT_NO_ALLOCATION (r.process (ch, 1, n, true));
    });
    s[0] -= 1.0f; // the dry impulse
    return s;
}

/** Reverberation time of the low band (below about 250 Hz, where the damping does not
    act), from the late part of the Schroeder decay curve (-20 to -50 dB). */
double lowBandRt60 (const fx::Signal& ir)
{
    fx::Signal low (ir);
    const double c = 1.0 - std::exp (-2.0 * M_PI * 250.0 / rate);
    for (int pass = 0; pass < 2; ++pass)
    {
        double state = 0.0;
        for (auto& x : low)
        {
            state += c * (x - state);
            x = static_cast<float> (state);
        }
    }
    // The energy is summed from the end backwards, with one extra zero entry to start from, so the
    // curve never rises with time and the first crossing of a level is the only one.
    std::vector<double> energy (low.size() + 1, 0.0);
    for (size_t i = low.size(); i-- > 0;)
        energy[i] = energy[i + 1] + static_cast<double> (low[i]) * low[i];
    auto timeAt = [&] (double db) {
        for (size_t i = 0; i < low.size(); ++i)
            if (10.0 * std::log10 (energy[i] / energy[0]) <= db)
                return static_cast<double> (i) / rate;
        // A level that is never reached yields the full length. For an all-zero response the ratio
        // is NaN, both times come out equal and the result is 0 s.
        return static_cast<double> (low.size()) / rate;
    };
    return (timeAt (-50.0) - timeAt (-20.0)) * 2.0;
}

/** -60 dB time of the slowest loop (the longest comb) that the type and decay ask for. */
double askedRt60 (float roomSize)
{
    const double fb = 0.7 + 0.28 * roomSize;
    // Hall at decay 1 has room size 0.85: fb = 0.938, about 108 passes to fall 60 dB, at 37.2 ms a
    // pass = 4.01 s.
    return std::log (0.001) / std::log (fb) * 1640.0 / 44100.0;
}
} // namespace

TEST (ReverbModule, TankIsSizedForTheRate)
{
    reverbModule r;
    ASSERT_TRUE (r.prepare (64, 2, rate));
    // Lengths given at 44.1 kHz are scaled and truncated: 1116 * 48000 / 44100 = 1214.7 gives
    // 1214.
    EXPECT_EQ (r.combLength (0, 0), 1214);
    EXPECT_EQ (r.combLength (0, 7), 1760);
    const int allpasses[] { 605, 480, 371, 244 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (r.allpassLength (0, i), allpasses[i]);
    EXPECT_EQ (r.combLength (1, 0), (1116 + 23) * 48000 / 44100);
    EXPECT_FALSE (reverbModule().prepare (64, 3, rate));
    EXPECT_FALSE (reverbModule().prepare (64, 1, 500.0));
}

TEST (ReverbModule, EachTypeDecaysWithinFifteenPercentOfItsEstimate)
{
    for (int type = 0; type < 6; ++type)
        for (float decay : { 0.5f, 1.0f, 2.0f })
        {
            SCOPED_TRACE (testing::Message() << "type " << type << " decay " << decay);
            reverbModule r;
            ASSERT_TRUE (r.prepare (64, 1, rate));
            auto s = reverbSnapshot (type, 0.0f);
            s.reverbDecay = decay;
            updateReverbFromSnapshot (r, s);
            const double expected = askedRt60 (r.roomSize());
            EXPECT_NEAR (r.tailSeconds(), expected + 1640.0 / 44100.0, 1e-3);
            // 1.6 times the expected time leaves room for about 96 dB of decay, so the cut end
            // hardly bends the curve at -50 dB.
            const auto ir = impulseResponse (r, static_cast<int> ((expected * 1.6 + 0.5) * rate));
            EXPECT_TRUE (fx::allFinite (ir));
            EXPECT_NEAR (lowBandRt60 (ir), expected, 0.15 * expected);
        }
}

TEST (ReverbModule, TailEstimatesOfTheTypes)
{
    reverbModule r;
    ASSERT_TRUE (r.prepare (64, 1, rate));
    updateReverbFromSnapshot (r, reverbSnapshot (reverbModule::hall, 0.0f));
    EXPECT_NEAR (r.roomSize(), 0.85f, 1e-6f);
    EXPECT_NEAR (r.tailSeconds(), 4.05f, 0.01f);
    updateReverbFromSnapshot (r, reverbSnapshot (reverbModule::ambience, 0.0f));
    EXPECT_NEAR (r.tailSeconds(), 0.90f, 0.01f);
    auto s = reverbSnapshot (reverbModule::hall, 0.0f);
    s.reverbDecay = 2.0f;
    updateReverbFromSnapshot (r, s);
    EXPECT_NEAR (r.roomSize(), 0.98f, 1e-6f); // 0.85 + 0.25, clamped
}

TEST (ReverbModule, PredelayIsExact)
{
    for (float predelay : { 0.0f, 1.0f, 37.0f, 100.0f })
    {
        SCOPED_TRACE (predelay);
        reverbModule r;
        ASSERT_TRUE (r.prepare (64, 1, rate));
        updateReverbFromSnapshot (r, reverbSnapshot (reverbModule::plate, predelay));
        // The longest predelay, 100 ms, puts the first sound at 4800 + 1214 = 6014, within the
        // 8000 samples.
        const auto ir = impulseResponse (r, 8000);
        int first = -1;
        for (int i = 0; i < 8000 && first < 0; ++i)
            if (std::abs (ir[static_cast<size_t> (i)]) > 1e-9f)
                first = i;
        // The shortest comb (1214 samples) speaks first.
        EXPECT_EQ (first, 1214 + static_cast<int> (std::floor (predelay * 0.001 * rate)));
    }
}

TEST (ReverbModule, NaNInputStaysOutOfTheTankAndClearEndsTheTail)
{
    reverbModule r;
    ASSERT_TRUE (r.prepare (64, 2, rate));
    updateReverbFromSnapshot (r, reverbSnapshot (reverbModule::modulated, 0.0f));
    auto left = fx::whiteNoise (9600, 0.5f);
    auto right = fx::whiteNoise (9600, 0.5f, 99);
    left[50] = std::numeric_limits<float>::quiet_NaN();
    for (int i = 0; i < 9600; i += 64)
    {
        float* ch[] { left.data() + i, right.data() + i };
        r.process (ch, 2, 64, true);
    }
    // The dry path may carry the NaN straight through, so this sample is left out; the check is
    // that no other one catches it from the tank.
    left[50] = 0.0f;
    EXPECT_TRUE (fx::allFinite (left));
    EXPECT_GT (fx::rms (right, 4800), 0.05);
    r.clear();
    fx::Signal l (4800, 0.0f), rr (4800, 0.0f);
    for (int i = 0; i < 4800; i += 64)
    {
        float* ch[] { l.data() + i, rr.data() + i };
        r.process (ch, 2, 64, true);
    }
    EXPECT_EQ (fx::peak (l), 0.0);
    EXPECT_EQ (fx::peak (rr), 0.0);
}
