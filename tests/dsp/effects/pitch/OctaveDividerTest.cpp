/*
 * Isolates the octave a divider adds by subtracting the input from the output, then measures its
 * pitch and level on synthetic tones, plucked strings and recorded guitar. Pitch comes from a
 * normalised autocorrelation limited to a range the caller picks, so that range decides which
 * octave errors can be seen. Measurements on notes start after the attack.
 */
#include "dsp/effects/pitch/OctaveDivider.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/EffectsSignals.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace meridian::dsp;
namespace fx = vesper::test::effects;

namespace
{
/** The added octave signal (output minus input) for a mono input. */
fx::Signal octaveOf (const fx::Signal& input, double rate, float amount = 1.0f, bool gateOn = false, float thresholdDb = -50.0f)
{
    octaveDivider o;
    EXPECT_TRUE (o.prepare ({ rate, 64, 1 }));
    o.setSettings (octaveSettingsFor (amount, 120.0f, gateOn, thresholdDb));
    fx::Signal out (input);
    fx::inBlocks (out, 64, [&] (float* p, int n) {
        float* ch[] { p };
        EXPECT_NO_ALLOCATION (o.process (ch, 1, n));
    });
    // The subtraction leaves the octave alone only if the dry signal passes with unity gain and no
    // delay.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] -= input[i];
    return out;
}

/** Fundamental by normalised autocorrelation: the shortest lag within 10 % of the best. */
double fundamentalHz (const fx::Signal& s, double rate, int start, int end, double minHz, double maxHz)
{
    // Lags are periods in samples, so the highest frequency gives the shortest lag. At 48 kHz, 27
    // to 90 Hz becomes lags 1777 down to 533.
    const int minLag = static_cast<int> (rate / maxHz), maxLag = static_cast<int> (rate / minHz);
    // Leaving out maxLag samples keeps start + i + lag below end. The stretch must therefore be
    // longer than the longest lag.
    const int n = end - start - maxLag;
    std::vector<double> r (static_cast<size_t> (maxLag + 1), 0.0);
    double best = 0.0;
    for (int lag = minLag; lag <= maxLag; ++lag)
    {
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double x = s[static_cast<size_t> (start + i)], y = s[static_cast<size_t> (start + i + lag)];
            xy += x * y, xx += x * x, yy += y * y;
        }
        // Dividing by the energy of both stretches keeps a decaying note from favouring short
        // lags. The floor of 1e-30 avoids dividing by zero on silence.
        r[static_cast<size_t> (lag)] = xy / std::sqrt (std::max (xx * yy, 1e-30));
        best = std::max (best, r[static_cast<size_t> (lag)]);
    }
    for (int lag = minLag + 1; lag < maxLag; ++lag)
    {
        const double v = r[static_cast<size_t> (lag)];
        // Multiples of the true period score almost as well as the period itself, so taking the
        // overall best could report a pitch an octave or more too low. The first local peak within
        // 10 % of the best wins instead.
        if (v >= 0.9 * best && v >= r[static_cast<size_t> (lag - 1)] && v >= r[static_cast<size_t> (lag + 1)])
        {
            const double a = r[static_cast<size_t> (lag - 1)], c = r[static_cast<size_t> (lag + 1)];
            const double denominator = a - 2.0 * v + c;
            // A parabola through the peak and its neighbours finds the period between whole
            // samples. With 0.8, 1.0 and 0.9 the shift is 0.5 * -0.1 / -0.3, about 0.17 of a
            // sample towards the larger neighbour.
            const double shift = denominator != 0.0 ? 0.5 * (a - c) / denominator : 0.0;
            return rate / (lag + shift);
        }
    }
    // No inner peak was good enough, for instance when the score keeps rising to the edge of the
    // range. Zero then fails the callers' pitch comparisons.
    return 0.0;
}
} // namespace

TEST (OctaveDivider, AmountMapsToLevelAndZeroStaysAsleep)
{
    EXPECT_FLOAT_EQ (octaveSettingsFor (1.0f, 120.0f, false, -50.0f).octaveLevel, 1.25f);
    // Half the amount gives 0.375 of the full level, so the mapping is not linear.
    EXPECT_FLOAT_EQ (octaveSettingsFor (0.5f, 120.0f, false, -50.0f).octaveLevel, 0.46875f);
    // With the gate on, the floor sits 10 dB under this threshold. With it off, the same threshold
    // is ignored and the floor is -50 dB.
    EXPECT_EQ (octaveSettingsFor (0.5f, 120.0f, true, -10.0f).floorDb, -20.0f);
    EXPECT_EQ (octaveSettingsFor (0.5f, 120.0f, false, -10.0f).floorDb, -50.0f);

    const auto in = fx::pluckedString (110.0, 48000.0, 48000);
    const auto octave = octaveOf (in, 48000.0, 0.0f);
    // A peak of exactly zero means the output equals the input bit for bit.
    EXPECT_EQ (fx::peak (octave), 0.0);
}

TEST (OctaveDivider, FollowsPluckedNotesOneOctaveDown)
{
    constexpr double rate = 48000.0;
    for (double hz : { 82.41, 110.0, 146.83, 196.0, 246.94, 329.63 })
    {
        SCOPED_TRACE (hz);
        const auto in = fx::pluckedString (hz, rate, 96000, 0.5f);
        const auto octave = octaveOf (in, rate);
        EXPECT_GT (fx::rms (octave, 24000, 72000), 0.003);
        // The range ends at 0.8 times the played note, so the note itself cannot be picked. For
        // 110 Hz it searches 27.5 to 88 Hz and expects 55 Hz.
        EXPECT_NEAR (fundamentalHz (octave, rate, 24000, 72000, hz / 4.0, hz * 0.8), hz / 2.0, hz * 0.01);
    }
}

TEST (OctaveDivider, InputBelowTheFloorMakesNoOctave)
{
    const auto quiet = fx::sine (110.0, 48000.0, 48000, 0.001f); // -60 dBFS, floor -50 dB
    EXPECT_EQ (fx::peak (octaveOf (quiet, 48000.0)), 0.0);
    const auto loud = fx::sine (110.0, 48000.0, 48000, 0.1f);
    const auto octave = octaveOf (loud, 48000.0);
    EXPECT_NEAR (fundamentalHz (octave, 48000.0, 12000, 48000, 27.0, 90.0), 55.0, 0.5);
}

TEST (OctaveDivider, TracksTheRecordedOpenStrings)
{
    struct Case { const char* file; double hz; };
    const Case cases[] { { "guitar-open-E2.wav", 82.41 }, { "guitar-open-A2.wav", 110.0 }, { "guitar-open-D3.wav", 146.83 },
                         { "guitar-open-G3.wav", 196.0 }, { "guitar-open-B3.wav", 246.94 }, { "guitar-open-E4.wav", 329.63 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        VESPER_REQUIRE_FIXTURE (file, juce::String ("real/di/") + c.file);
        const auto clip = fx::readWav (file);
        ASSERT_GT (clip.samples.size(), 0u);
        const auto octave = octaveOf (clip.samples, clip.sampleRate);
        // Positions are set in seconds and scaled by the clip's own rate, so the window from 1 to
        // 3 s holds for a recording at any rate.
        const auto from = static_cast<int> (1.0 * clip.sampleRate), to = static_cast<int> (3.0 * clip.sampleRate);
        EXPECT_NEAR (fundamentalHz (octave, clip.sampleRate, from, to, c.hz / 4.0, c.hz * 0.8), c.hz / 2.0, c.hz * 0.015);
    }
}

TEST (OctaveDivider, PowerChordGoesOneOctaveBelowItsLowestNoteNotBelowItsPeriod)
{
    // E2 + B2 repeats at E1 (41.2 Hz); one octave under the chord's E2 is E1 as well,
    // while following the waveform's period would give E0 (20.6 Hz).
    VESPER_REQUIRE_FIXTURE (file, "real/di/riff-sustain-then-palm-mutes.wav");
    const auto clip = fx::readWav (file);
    ASSERT_GT (clip.samples.size(), 0u);
    const auto octave = octaveOf (clip.samples, clip.sampleRate);
    const auto from = static_cast<int> (0.8 * clip.sampleRate), to = static_cast<int> (3.8 * clip.sampleRate);
    EXPECT_GT (fx::rms (octave, from, to), 1e-3);
    // The range of 15 to 70 Hz takes in both 41.2 and 20.6 Hz, so a divider that followed the
    // waveform's period would show up as a wrong reading.
    EXPECT_NEAR (fundamentalHz (octave, clip.sampleRate, from, to, 15.0, 70.0), 41.2, 1.0);
    // Through the decay, in 0.2 s windows: at most a rare slip of the flip-flop.
    int slips = 0;
    for (double t = 0.8; t < 3.6; t += 0.2)
    {
        // A 0.2 s window less the longest lag of 1/15 s still compares about five periods of 41.2
        // Hz.
        const auto a = static_cast<int> (t * clip.sampleRate), b = static_cast<int> ((t + 0.2) * clip.sampleRate);
        // A window without a clear peak returns 0.0 and so counts as a slip too.
        slips += std::abs (fundamentalHz (octave, clip.sampleRate, a, b, 15.0, 70.0) - 41.2) > 1.5 ? 1 : 0;
    }
    EXPECT_LE (slips, 2);
}
