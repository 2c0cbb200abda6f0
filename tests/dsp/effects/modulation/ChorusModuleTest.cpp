/*
 * Plays tones and noise through the chorus and judges it from the output: the rate of its level
 * ripple, what it adds to a low tone, and whether it leaves audio alone once its amount is zero.
 * Modules are prepared first and then given parameters, and audio is processed in place.
 */
#include "dsp/effects/modulation/ChorusModule.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/EffectsSignals.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace meridian::dsp;
namespace fx = vesper::test::effects;

namespace
{
constexpr double rate = 48000.0;

// The first two parameters scale together, so an amount of 0.3 gives 0.9 and 0.3, and zero clears
// both. The values are positional: reordering the fields of Parameters would change their meaning
// here without an error.
chorusModule::Parameters amount (float a, float rateHz, float crossoverHz = 200.0f)
{
    return { 3.0f * a, a, rateHz, crossoverHz, 8.0f };
}

fx::Signal runMono (chorusModule& c, fx::Signal s)
{
    fx::inBlocks (s, 64, [&] (float* p, int n) {
        float* ch[] { p };
        bool ok = false;
        EXPECT_NO_ALLOCATION (ok = c.process (ch, 1, n));
        EXPECT_TRUE (ok);
    });
    return s;
}
} // namespace

TEST (ChorusModule, ModulatesAtTheSetRate)
{
    for (float rateHz : { 0.5f, 2.0f, 5.0f })
    {
        SCOPED_TRACE (rateHz);
        chorusModule c;
        c.prepare ({ rate, 64, 1 });
        c.setParameters (amount (0.3f, rateHz, 100.0f));
        const auto out = runMono (c, fx::sine (400.0, rate, static_cast<int> (rate * 12), 0.5f));
        fx::Signal env;
        // 240 samples are 5 ms at 48 kHz, so the envelope has 200 values a second, the rate passed
        // to the autocorrelation below.
        for (size_t i = 0; i + 240 <= out.size(); i += 240)
            env.push_back (static_cast<float> (fx::rms (out.data() + i, 240)));
        double mean = 0.0;
        for (float x : env)
            mean += x / static_cast<double> (env.size());
        // Without removing the mean, the constant part would correlate at any lag and hide the
        // ripple.
        for (auto& x : env)
            x -= static_cast<float> (mean);
        // The search from 0.6 to 1.6 times the set rate shuts out half and double the rate. For 2
        // Hz it covers 1.2 to 3.2 Hz.
        EXPECT_NEAR (fx::autocorrelationHz (env, 200.0, 200, -1, rateHz * 0.6, rateHz * 1.6), rateHz, rateHz * 0.03);
    }
}

TEST (ChorusModule, OnlyTheBandAboveTheCrossoverIsChorused)
{
    chorusModule c;
    c.prepare ({ rate, 64, 1 });
    c.setParameters (amount (1.0f, 1.0f, 1000.0f));
    const auto lowIn = fx::sine (60.0, rate, 96000, 0.5f);
    const auto low = runMono (c, lowIn);
    fx::Signal wet (low.size());
    for (size_t i = 0; i < low.size(); ++i)
        wet[i] = low[i] - lowIn[i];
    // The difference from the input is what the chorus added. Its RMS must stay under about
    // 0.0035, measured after the first second.
    EXPECT_LT (fx::rms (wet, 48000), 0.5 / std::sqrt (2.0) * 0.01); // -40 dB: 60 Hz stays dry
}

TEST (ChorusModule, AmountZeroRampsOutIn20msThenLeavesTheAudioAlone)
{
    chorusModule c;
    c.prepare ({ rate, 64, 2 });
    c.setParameters (amount (1.0f, 0.7f));
    auto l = fx::whiteNoise (9600, 0.5f), r = fx::whiteNoise (9600, 0.5f, 3);
    for (int i = 0; i < 9600; i += 64)
    {
        float* ch[] { l.data() + i, r.data() + i };
        c.process (ch, 2, 64);
    }
    c.setParameters (amount (0.0f, 0.7f));
    // 960 samples are the 20 ms ramp, and the extra 64 give one block beyond it. The total of 1024
    // is 16 whole blocks, so the loop stays inside the buffers.
    auto a = fx::whiteNoise (960 + 64, 0.5f, 4), b = fx::whiteNoise (960 + 64, 0.5f, 5);
    for (int i = 0; i < 960 + 64; i += 64)
    {
        float* ch[] { a.data() + i, b.data() + i };
        c.process (ch, 2, 64);
    }
    EXPECT_TRUE (c.isSilent());
    auto after = fx::whiteNoise (4800, 0.5f, 6);
    const auto copy = after;
    (void) runMono (c, after); // mono call on a stereo-prepared module is allowed
    float* ch[] { after.data() };
    c.process (ch, 1, 4800);
    EXPECT_EQ (after, copy);
}
