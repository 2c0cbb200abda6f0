/*
 * Tests the delay by sending impulses and noise through it and finding where, how loud and for how
 * long the repeats come out. Times are expected to the sample where the setting is steady, and
 * within two samples while the delay glides. The tests prepare a delay, apply settings through
 * setters or a snapshot, then process in place, so the dry signal shares the buffer with the
 * repeats and searches start past it.
 */
#include "dsp/effects/time/TempoDelay.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/EffectsSignals.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace meridian::dsp;
namespace fx = vesper::test::effects;

namespace
{
constexpr double rate = 48000.0;

ParameterSnapshot syncedSnapshot (int division, float bpm, double hostBpm)
{
    ParameterSnapshot s;
    s.delaySync = true;
    s.delayHostTempo = true;
    s.delayDiv = division;
    s.delayBpm = bpm;
    s.hostBpm = hostBpm;
    s.delayRepeats = 50.0f;
    s.delayDark = 0.0f;
    s.delayMix = 100.0f;
    return s;
}

void run (tempoDelay& d, fx::Signal& s, int block = 64)
{
    fx::inBlocks (s, block, [&] (float* p, int n) {
        float* ch[] { p };
        EXPECT_NO_ALLOCATION (d.process (ch, 1, n, true));
    });
}

// Searches from up to but not including to, by magnitude; the earliest of equal peaks wins. from
// must be a valid index even if the range is empty.
int peakIndex (const fx::Signal& s, int from, int to)
{
    int best = from;
    for (int i = from; i < to; ++i)
        if (std::abs (s[static_cast<size_t> (i)]) > std::abs (s[static_cast<size_t> (best)]))
            best = i;
    return best;
}

// The low-pass in the delay spreads a repeat over many samples and lowers its peak, but with unity
// gain at DC it keeps the sum. Levels are therefore compared by sums over a window.
double windowSum (const fx::Signal& s, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += s[static_cast<size_t> (i)];
    return sum;
}
} // namespace

TEST (TempoDelay, FirstRepeatLandsOnTheNoteDivisionAndRepeatsDecayByTheFeedback)
{
    struct Case { const char* name; int division; float bpm; double hostBpm; int expectedSamples; };
    // A quarter at 120 bpm lasts 60 / 120 * 48000 = 24000 samples. Dotted eighths take 0.75 of
    // that and sixteenth triplets a sixth, 18000 and 4000. At 100 bpm a beat is 28800, and a half
    // triplet is 4/3 of it, 38400.
    const Case cases[] {
        { "1/4 at 120", 5, 120.0f, 0.0, 24000 },
        { "1/8. at 120", 7, 120.0f, 0.0, 18000 },
        { "1/16T at 120", 12, 120.0f, 0.0, 4000 },
        { "index above 12 plays 1/16T", 40, 120.0f, 0.0, 4000 },
        { "1/2T at 100", 3, 100.0f, 0.0, 38400 },
        { "host 150 wins", 5, 120.0f, 150.0, 19200 },
        { "host 0 falls back", 5, 80.0f, 0.0, 36000 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        tempoDelay d;
        ASSERT_TRUE (d.prepare ({ rate, 64, 1 }));
        updateDelayFromSnapshot (d, syncedSnapshot (c.division, c.bpm, c.hostBpm));
        const int n = c.expectedSamples * 3 + 2000;
        auto s = fx::impulse (n, 0, 0.1f);
        run (d, s);
        EXPECT_EQ (peakIndex (s, 1, c.expectedSamples + 1000), c.expectedSamples);
        EXPECT_EQ (peakIndex (s, c.expectedSamples + 1000, 2 * c.expectedSamples + 1000), 2 * c.expectedSamples);
        const double first = windowSum (s, c.expectedSamples - 2, c.expectedSamples + 1500);
        const double second = windowSum (s, 2 * c.expectedSamples - 2, 2 * c.expectedSamples + 1500);
        // The first repeat comes back at full level; feedback acts from the second on, so 50
        // percent repeats show up as the ratio of the two sums.
        EXPECT_NEAR (first, 0.1, 0.002);
        EXPECT_NEAR (second / first, 0.5, 0.01);
    }
}

TEST (TempoDelay, TempoChangeGlidesWithAHundredFiftyMillisecondTimeConstant)
{
    tempoDelay d;
    ASSERT_TRUE (d.prepare ({ rate, 64, 1 }));
    auto snapshot = syncedSnapshot (5, 120.0f, 0.0);
    snapshot.delayRepeats = 0.0f;
    updateDelayFromSnapshot (d, snapshot);
    // One second of silence is about 6.7 time constants of 150 ms, enough for the delay to settle
    // near 24000 before the tempo changes.
    fx::Signal settle (48000, 0.0f);
    run (d, settle);

    snapshot.delayBpm = 240.0f; // 24000 -> 12000 samples
    updateDelayFromSnapshot (d, snapshot);
    const int impulseAt = 0;
    auto s = fx::impulse (100000, impulseAt, 0.1f);
    run (d, s);

    const double c = 1.0 - std::exp (-1.0 / (0.15 * rate));
    int expected = 0;
    for (int n = impulseAt; n < 100000; ++n)
    {
        // The exponent is n + 1 because the delay has already moved one step when the first sample
        // is read. The impulse is heard once the time since it reaches the shrinking delay, here
        // near sample 13770, where about 1770 of the 12000 samples of travel remain.
        const double delayNow = 12000.0 + (24000.0 - 12000.0) * std::pow (1.0 - c, n + 1);
        if (n - impulseAt >= delayNow)
        {
            expected = n;
            break;
        }
    }
    const int got = peakIndex (s, impulseAt + 1, 100000);
    EXPECT_NEAR (got, expected, 2);
    EXPECT_GT (got - impulseAt, 12000 + 1000); // still gliding when the repeat is read
    EXPECT_LT (got - impulseAt, 24000 - 5000);
}

TEST (TempoDelay, TimeClampsAndTailEstimates)
{
    tempoDelay d;
    ASSERT_TRUE (d.prepare ({ rate, 64, 2 }));
    d.setTimeMs (7000.0f);
    EXPECT_EQ (d.timeMs(), 6100.0f);
    d.setTimeMs (0.5f);
    EXPECT_EQ (d.timeMs(), 1.0f);
    d.setTimeMs (400.0f);
    d.setRepeats (1.0f);
    // With full repeats the estimate becomes huge, so callers must be ready for a tail that in
    // effect never ends. With none, a single repeat is left and the tail is the delay time itself,
    // 0.4 s.
    EXPECT_GT (d.tailSeconds(), 999999.0f);
    d.setRepeats (0.0f);
    EXPECT_FLOAT_EQ (d.tailSeconds(), 0.4f);

    ParameterSnapshot s;
    s.delayDark = 100.0f;
    updateDelayFromSnapshot (d, s);
    EXPECT_NEAR (d.darkHz(), 800.0f, 0.01f);
    s.delayDark = 0.0f;
    updateDelayFromSnapshot (d, s);
    EXPECT_NEAR (d.darkHz(), 16000.0f, 0.01f);
    s.delayDark = 45.0f;
    updateDelayFromSnapshot (d, s);
    // The cutoff falls geometrically from 16000 to 800 Hz, a factor of 20: 45 percent gives 16000
    // * 20^-0.45, about 4156 Hz.
    EXPECT_NEAR (d.darkHz(), 4156.0f, 1.0f);
}

TEST (TempoDelay, OffsetDelaysOnlyTheRightChannelAndMixZeroIsDry)
{
    tempoDelay d;
    ASSERT_TRUE (d.prepare ({ rate, 64, 2 }));
    d.setTimeMs (100.0f);
    d.setRepeats (0.0f);
    // A cutoff far above half the sample rate keeps the low-pass from blurring the peaks searched
    // for below.
    d.setDarkHz (100000.0f);
    d.setMix (1.0f);
    d.setOffsetMs (10.0f);
    auto left = fx::impulse (20480, 0, 0.1f);
    auto right = left;
    for (int i = 0; i < 20480; i += 64)
    {
        float* ch[] { left.data() + i, right.data() + i };
        d.process (ch, 2, 64, true);
    }
    EXPECT_EQ (peakIndex (left, 1, 20480), 4800);
    EXPECT_EQ (peakIndex (right, 1, 20480), 4800 + 480);

    tempoDelay dry;
    ASSERT_TRUE (dry.prepare ({ rate, 64, 1 }));
    dry.setMix (0.0f);
    auto noise = fx::whiteNoise (48000, 0.5f);
    auto copy = noise;
    run (dry, noise);
    // Mix zero must hand the input through bit for bit.
    EXPECT_EQ (noise, copy);
}

TEST (TempoDelay, InputOffRingsOutAndClearSilences)
{
    tempoDelay d;
    ASSERT_TRUE (d.prepare ({ rate, 64, 1 }));
    d.setTimeMs (50.0f);
    d.setRepeats (0.8f);
    d.setMix (1.0f);
    auto s = fx::impulse (4800, 0, 0.5f);
    run (d, s);
    fx::Signal later (48000, 0.0f);
    later[100] = 0.5f; // arrives while the input is off: never repeated
    for (int i = 0; i < 48000; i += 64)
    {
        float* ch[] { later.data() + i };
        d.process (ch, 1, 64, false);
    }
    EXPECT_GT (fx::rms (later, 4800, 9600), 1e-4); // repeats still ringing
    d.reset();
    fx::Signal silence (9600, 0.0f);
    run (d, silence);
    EXPECT_EQ (fx::peak (silence), 0.0);
}

TEST (TempoDelay, TheBlockSizeNeverChangesTheRepeats)
{
    // At 24 kHz the shortest time is 24 samples: the repeats are read back while the block that
    // wrote them still runs. Gliding out to 3 ms and back crosses every such distance, in stereo,
    // with a feedback that keeps the line full.
    const auto render = [] (int block)
    {
        tempoDelay d;
        EXPECT_TRUE (d.prepare ({ 24000.0, 64, 2 }));
        d.setRepeats (0.9f);
        d.setMix (1.0f);
        d.setDarkHz (16000.0f);
        d.setTimeMs (1.0f);
        auto left = fx::whiteNoise (6000, 0.8f, 11);
        auto right = fx::whiteNoise (6000, 0.8f, 12);
        for (int at = 0; at < 6000; at += block)
        {
            // 13 * 64 * 2 = 1664 is a multiple of 1, 13 and 64. With any other position some block
            // size would step over it, the comparison would not match and the time change would be
            // skipped.
            if (at == 13 * 64 * 2) // a block's start at every block size
                d.setTimeMs (3.0f);
            if (at == 13 * 64 * 4)
                d.setTimeMs (1.0f);
            float* ch[] { left.data() + at, right.data() + at };
            EXPECT_NO_ALLOCATION (d.process (ch, 2, std::min (block, 6000 - at), true));
        }
        // Appending the right channel lets one comparison cover both.
        left.insert (left.end(), right.begin(), right.end());
        return left;
    };
    // Blocks of one sample are the reference because a repeat then cannot come from the block
    // being processed. Blocks of 13 are also shorter than the 24-sample minimum delay, while
    // blocks of 64 are longer and must read what they have just written.
    const auto reference = render (1);
    for (const int block : { 13, 64 })
    {
        SCOPED_TRACE (block);
        const auto got = render (block);
        int differing = 0;
        for (size_t i = 0; i < got.size(); ++i)
            differing += got[i] != reference[i];
        EXPECT_EQ (differing, 0);
    }
}
