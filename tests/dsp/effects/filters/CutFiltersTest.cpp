/*
 * Checks the high-pass and low-pass cut filters by their measured gain, by the corner frequency
 * they report and by exact comparison of samples. run() filters a signal in place in blocks of a
 * chosen size, handing over the settings with every block, so a test changes a setting simply by
 * calling it again. The filter carries its corner, fades and memory from call to call, and the
 * glide and switching tests depend on that order.
 */
#include "dsp/effects/filters/CutFilters.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/EffectsSignals.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace meridian::dsp;
namespace fx = vesper::test::effects;

namespace
{
constexpr double rate = 48000.0;

void run (cutFilters& f, fx::Signal& s, const CutSettings& settings, int block = 64)
{
    fx::inBlocks (s, block, [&] (float* p, int n) {
        float* ch[] { p };
        EXPECT_NO_ALLOCATION (f.process (ch, 1, n, settings));
    });
}

// Uses a fresh filter and two seconds of tone, and measures only from the second one on, when the
// filter has settled. Dividing by the input amplitude of 0.5 makes unity gain 0 dB.
double gainDb (const CutSettings& settings, double hz)
{
    cutFilters f;
    f.prepare ({ rate, 64, 2 });
    auto s = fx::sine (hz, rate, 96000, 0.5f);
    run (f, s, settings);
    return fx::toDb (fx::toneMagnitude (s, hz, rate, 48000) / 0.5);
}
} // namespace

TEST (CutFilters, CornersAreExactButterworthPoints)
{
    struct Case { bool hp; double cornerHz; };
    const Case cases[] { { true, 50.0 }, { true, 120.0 }, { false, 4500.0 }, { false, 9500.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.cornerHz);
        CutSettings s;
        s.hpOn = c.hp, s.hpHz = c.cornerHz, s.lpOn = ! c.hp, s.lpHz = c.cornerHz;
        EXPECT_NEAR (gainDb (s, c.cornerHz), -3.0103, 0.02);
        if (c.hp) // an octave below: 12 dB/oct Butterworth (the low-pass is warped near Nyquist)
        {
            // A second-order high-pass passes x^4 / (1 + x^4) of the power; x = 0.5 gives 1/17, or
            // -12.3 dB.
            EXPECT_NEAR (gainDb (s, c.cornerHz / 2.0), 10.0 * std::log10 (1.0 / 17.0), 0.05);
        }
    }
    CutSettings clamped;
    clamped.lpOn = true, clamped.lpHz = 30000.0; // acts as 0.45 fs
    EXPECT_NEAR (gainDb (clamped, 0.45 * rate), -3.0103, 0.1);
}

TEST (CutFilters, CornerGlidesGeometricallyOnARunningGrid)
{
    cutFilters f;
    f.prepare ({ rate, 64, 2 });
    CutSettings s;
    s.hpOn = true, s.hpHz = 80.0;
    fx::Signal block (64, 0.0f);
    // Settles the corner at 80 Hz first, so that the change to 800 Hz has a running filter to
    // glide from.
    run (f, block, s);
    s.hpHz = 800.0;
    fx::Signal thirtyMs (1440, 0.0f);
    // 1440 samples are 45 steps of 32, and blocks of 33 keep the block edges off that grid. The
    // corner should now be near 781.7 Hz.
    run (f, thirtyMs, s, 33);
    // 45 grid steps: the log distance has shrunk to e^-4.6 (1 %) of ln 10.
    const double remaining = std::abs (std::log (800.0 / f.highPass().frequency)) / std::log (10.0);
    EXPECT_NEAR (remaining, std::exp (-4.6), 0.001);
    fx::Signal more (4800, 0.0f);
    run (f, more, s, 31);
    // Exact equality: the glide must land on its target, not just keep approaching it.
    EXPECT_EQ (f.highPass().frequency, 800.0);

    // Block boundaries do not move the grid: any block size gives the same output.
    auto reference = fx::whiteNoise (6000, 0.5f);
    for (int size : { 1, 31, 33 })
    {
        SCOPED_TRACE (size);
        cutFilters a, b;
        a.prepare ({ rate, 64, 2 }), b.prepare ({ rate, 64, 2 });
        auto x = reference, y = reference;
        CutSettings start;
        start.hpOn = true, start.hpHz = 80.0;
        fx::Signal first (64, 0.0f);
        run (a, first, start, 64);
        run (b, first, start, 64);
        start.hpHz = 800.0; // gliding while the blocks arrive
        run (a, x, start, 6000);
        run (b, y, start, size);
        EXPECT_EQ (x, y);
    }
}

TEST (CutFilters, SwitchingOffFadesIn15msThenPassesBitExact)
{
    cutFilters f;
    f.prepare ({ rate, 64, 2 });
    CutSettings on;
    on.hpOn = true, on.hpHz = 200.0;
    auto warm = fx::whiteNoise (4800, 0.5f);
    run (f, warm, on);
    CutSettings off = on;
    off.hpOn = false;
    const auto input = fx::whiteNoise (4800, 0.5f, 9);
    auto out = input;
    run (f, out, off);
    for (size_t i = 720; i < out.size(); ++i)
        ASSERT_EQ (out[i], input[i]) << i;
    // The fade takes 720 samples, so sample 700 still holds a little of the filtered sound.
    EXPECT_NE (out[700], input[700]);

    // Retuned while off: switching on starts at the new corner, no glide.
    off.hpHz = 1000.0;
    run (f, out, off);
    CutSettings back = off;
    back.hpOn = true;
    fx::Signal one (64, 0.0f);
    run (f, one, back);
    // 64 samples are only two grid steps; a glide from 200 Hz would have reached about 269 Hz by
    // now.
    EXPECT_EQ (f.highPass().frequency, 1000.0);
}
