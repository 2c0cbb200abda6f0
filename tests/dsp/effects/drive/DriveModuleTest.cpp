#include "dsp/effects/drive/DriveModule.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/EffectsSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace meridian::dsp;
namespace fx = vesper::test::effects;

namespace
{
constexpr double rate = 48000.0;

fx::Signal drive (fx::Signal s, float gain, float tone = 5.0f, float volume = 0.0f, double fs = rate)
{
    driveModule d;
    d.prepare ({ fs, 64, 1 });
    EXPECT_TRUE (d.isReady());
    d.setTargets (gain, tone, volume);
    fx::inBlocks (s, 256, [&] (float* p, int n) { EXPECT_NO_ALLOCATION (d.process (&p, 1, n)); });
    return s;
}
} // namespace

TEST (DriveModule, OversamplingFactorFollowsTheRate)
{
    struct Case { double fs; int factor; };
    for (const auto& c : { Case { 44100.0, 8 }, Case { 48000.0, 8 }, Case { 88200.0, 4 }, Case { 96000.0, 4 },
                           Case { 176400.0, 2 }, Case { 192000.0, 2 }, Case { 0.0, 8 } })
    {
        driveModule d;
        d.prepare ({ c.fs, 64, 1 });
        EXPECT_TRUE (d.isReady());
        EXPECT_EQ (d.oversamplingFactor(), c.factor) << c.fs;
    }
    driveModule refused;
    refused.requestedFactor = 16;
    refused.prepare ({ rate, 64, 1 });
    EXPECT_FALSE (refused.isReady());
    auto s = fx::sine (100.0, rate, 256, 0.5f);
    const auto copy = s;
    float* channel = s.data();
    refused.process (&channel, 1, 256);
    EXPECT_EQ (s, copy);
}

namespace
{
double fold (double hz, double sampleRate)
{
    double f = std::fmod (hz, sampleRate);
    return f > sampleRate / 2.0 ? sampleRate - f : f;
}

struct Aliases
{
    double decimation = -300.0, clipper = -300.0; // worst, dB relative to the fundamental
};

/** Worst aliases of a 5001.7 Hz sine through the drive at full gain (not 5 kHz, so that
    each alias lands on a frequency of its own). Harmonics below the 8x rate's Nyquist
    (192 kHz) fold into the band only through the decimation kernel; those above fold
    already inside the oversampled clipper. */
Aliases aliasesAtFullDrive (float amplitude)
{
    constexpr double tone = 5001.7;
    const int n = static_cast<int> (rate * 1.2);
    const auto out = drive (fx::sine (tone, rate, n, amplitude), 10.0f);
    const int from = static_cast<int> (rate * 0.2);
    const double fundamental = fx::toneMagnitude (out, tone, rate, from);
    EXPECT_GT (fundamental, 0.001);
    Aliases worst;
    for (int h = 3; h <= 151; h += 2)
    {
        const double harmonic = tone * h;
        if (harmonic < rate / 2.0)
            continue;
        const bool foldsInTheClipper = harmonic > 4.0 * rate;
        const double atHighRate = fold (harmonic, 8.0 * rate);
        if (foldsInTheClipper && atHighRate > rate / 2.0)
            continue; // folded back above the base band: the kernel removes it
        const double alias = fold (foldsInTheClipper ? atHighRate : harmonic, rate);
        auto& slot = foldsInTheClipper ? worst.clipper : worst.decimation;
        slot = std::max (slot, fx::toDb (fx::toneMagnitude (out, alias, rate, from) / fundamental));
    }
    return worst;
}
} // namespace

TEST (DriveModule, AliasesOfA5kHzSineAtFullDrive)
{
    // What the decimation kernel lets through stays under its stop band (about 90 dB for
    // a Kaiser beta of 9). The clipper's edge sharpens with the level: from about -28 dBFS
    // in it is shorter than a sample at 384 kHz, and its own harmonics above 192 kHz fold
    // back at about -40 dB whatever the kernels do (the model's limit at factor 8).
    struct Case { float amplitude; double clipperDb; };
    for (const auto& c : { Case { 1.0f, -43.0 }, Case { 0.5f, -40.0 }, Case { 0.25f, -39.0 }, Case { 0.1f, -41.0 },
                           Case { 0.025f, -60.0 } })
    {
        SCOPED_TRACE (c.amplitude);
        const auto a = aliasesAtFullDrive (c.amplitude);
        EXPECT_LT (a.decimation, -90.0);
        EXPECT_LT (a.clipper, c.clipperDb);
    }
}

TEST (DriveModule, OutputCeilingAndSoftClip)
{
    const auto out = drive (fx::square (110.0, rate, 48000, 1.0f), 10.0f, 5.0f, 12.0f);
    EXPECT_LE (fx::peak (out), 0.8912509);
    EXPECT_GT (fx::peak (out), 0.7);
    EXPECT_EQ (fx::peak (drive (fx::Signal (4800, 0.0f), 10.0f)), 0.0); // silence stays silent

    auto withNaN = fx::sine (220.0, rate, 9600, 0.5f);
    withNaN[1000] = std::numeric_limits<float>::quiet_NaN();
    const auto cleaned = drive (withNaN, 7.0f);
    EXPECT_TRUE (fx::allFinite (cleaned));
}

TEST (DriveModule, KnobsGlideAt500UnitsPerSecondAndGainSetsTheStage)
{
    driveModule d;
    d.prepare ({ rate, 64, 1 });
    d.setTargets (0.0f, 5.0f, 0.0f);
    fx::Signal block (64, 0.1f);
    float* channel = block.data();
    d.process (&channel, 1, 64);
    EXPECT_NEAR (d.feedbackResistanceOhms(), (std::pow (10.0, 18.5 / 20.0) - 1.0) * 4700.0, 1e-6);
    d.setTargets (10.0f, 5.0f, 0.0f);
    for (int i = 0; i < 14; ++i)
        d.process (&channel, 1, 64);
    EXPECT_LT (d.currentGain(), 10.0f);
    d.process (&channel, 1, 64);
    EXPECT_EQ (d.currentGain(), 10.0f); // 15 sub-blocks of 64 samples: 20 ms
    d.process (&channel, 1, 64);
    EXPECT_NEAR (d.feedbackResistanceOhms(), 369000.0, 1000.0);

    // Louder drive, roughly level output: the loudness compensation.
    const auto low = drive (fx::sine (220.0, rate, 48000, 0.2f), 2.0f);
    const auto high = drive (fx::sine (220.0, rate, 48000, 0.2f), 9.0f);
    EXPECT_NEAR (fx::toDb (fx::rms (high, 24000) / fx::rms (low, 24000)), 0.0, 6.0);
}

TEST (DriveModule, ToneCentreBypassesTheShelfAndVolumeClampsAtTwelveDecibels)
{
    const auto in = fx::sine (330.0, rate, 9600, 0.3f);
    const auto centre = drive (in, 6.0f, 5.0f), nearCentre = drive (in, 6.0f, 5.0001f);
    EXPECT_NE (centre, nearCentre); // any tone but exactly 5 applies the shelf...
    EXPECT_NEAR (fx::toDb (fx::rms (nearCentre, 4800) / fx::rms (centre, 4800)), 0.0, 0.05); // ...at about 0 dB
    EXPECT_EQ (drive (in, 6.0f, 5.0f, 20.0f), drive (in, 6.0f, 5.0f, 12.0f));
    EXPECT_EQ (drive (in, 6.0f, 5.0f, -40.0f), drive (in, 6.0f, 5.0f, -12.0f));
}
