#include "dsp/effects/filters/Equaliser.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/EffectsSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace meridian::dsp;
namespace fx = vesper::test::effects;

namespace
{
constexpr double rate = 48000.0;

/** Steady-state gain in dB of the equaliser at hz, measured with a sine. */
double measuredDb (const EqSettings& settings, double hz, bool bass = false, double fs = rate)
{
    Equaliser eq;
    eq.prepare ({ fs, 64, 1 });
    eq.update (settings, bass);
    auto s = fx::sine (hz, fs, static_cast<int> (fs), 0.25f);
    fx::inBlocks (s, 64, [&] (float* p, int n) {
        float* ch[] { p };
        EXPECT_NO_ALLOCATION (eq.process (ch, 1, n));
    });
    return fx::toDb (fx::toneMagnitude (s, hz, fs, static_cast<int> (fs) / 2) / 0.25);
}

double analogueCutDb (bool highPass, double hz, double cornerHz, const std::vector<double>& zetas, bool firstOrder)
{
    const double w = hz / cornerHz;
    double power = 1.0;
    if (firstOrder)
        power *= highPass ? w * w / (1.0 + w * w) : 1.0 / (1.0 + w * w);
    for (double z : zetas)
    {
        const double den = (1.0 - w * w) * (1.0 - w * w) + (2.0 * z * w) * (2.0 * z * w);
        power *= highPass ? w * w * w * w / den : 1.0 / den;
    }
    return 10.0 * std::log10 (power);
}

double analoguePeakDb (double hz, double centreHz, double q, double db)
{
    const double g = std::pow (10.0, db / 20.0);
    const double w = hz / centreHz;
    const double a = (1.0 - w * w) * (1.0 - w * w);
    return 10.0 * std::log10 ((a + (g * w / q) * (g * w / q)) / (a + (w / q) * (w / q)));
}

const double probeHz[] { 20.0, 40.0, 63.0, 100.0, 160.0, 250.0, 400.0, 630.0, 1000.0, 1600.0, 2500.0,
                         4000.0, 6300.0, 10000.0, 14000.0, 18000.0, 21000.0 };
} // namespace

TEST (Equaliser, CutSectionsMatchTheAnaloguePrototypeWithinATenthOfADecibel)
{
    struct Case { const char* name; bool highPass; int slope; double cornerHz; std::vector<double> zetas; bool firstOrder; double topHz; };
    const Case cases[] {
        { "HP 12 at 80", true, 12, 80.0, { 0.70710678 }, false, 21000.0 },
        { "HP 24 at 200", true, 24, 200.0, { 0.9238795, 0.3826834 }, false, 21000.0 },
        { "HP 48 at 80", true, 48, 80.0, { 0.98078528, 0.83146961, 0.55557023, 0.19509032 }, false, 21000.0 },
        { "HP 18 at 500", true, 18, 500.0, { 0.5 }, true, 4000.0 }, // first order is bilinear: warped up high
        // The low-passes are matched at DC and the corner only; they part from the prototype
        // above about 0.27 fs (and a corner near Nyquist bends the band below it by up to
        // 0.27 dB), so they are compared up to 0.3 fs here and to the design above it.
        { "LP 12 at 10000", false, 12, 10000.0, { 0.70710678 }, false, 14400.0 },
        { "LP 48 at 5000", false, 48, 5000.0, { 0.98078528, 0.83146961, 0.55557023, 0.19509032 }, false, 14400.0 },
        { "LP 12 at 2000", false, 12, 2000.0, { 0.70710678 }, false, 14400.0 },
    };
    for (const auto& c : cases)
    {
        EqSettings s;
        (c.highPass ? s.hpOn : s.lpOn) = true;
        (c.highPass ? s.hpSlope : s.lpSlope) = c.slope;
        (c.highPass ? s.hpHz : s.lpHz) = c.cornerHz;
        for (double hz : probeHz)
        {
            const double expected = analogueCutDb (c.highPass, hz, c.cornerHz, c.zetas, c.firstOrder);
            if (hz > c.topHz || expected < -60.0)
                continue;
            SCOPED_TRACE (testing::Message() << c.name << " at " << hz << " Hz");
            EXPECT_NEAR (measuredDb (s, hz), expected, std::max (0.1, 0.01 * std::abs (expected)));
        }
    }
}

TEST (Equaliser, FirstOrderLowPassMeetsThePrototypeAtDcCornerAndNyquist)
{
    EqSettings s;
    s.lpOn = true, s.lpSlope = 6, s.lpHz = 3000.0;
    for (double hz : { 20.0, 3000.0, 23900.0 })
    {
        SCOPED_TRACE (hz);
        EXPECT_NEAR (measuredDb (s, hz), analogueCutDb (false, hz, 3000.0, {}, true), 0.1);
    }
}

TEST (Equaliser, PeakingBandsMatchAndACutInvertsTheBoost)
{
    struct Case { double hz, q, db; };
    const Case cases[] { { 1000.0, 1.0, 6.0 }, { 1000.0, 1.0, -6.0 }, { 3000.0, 8.0, 12.0 }, { 12000.0, 0.7, -9.0 },
                         { 200.0, 0.3, 15.0 } };
    for (const auto& c : cases)
    {
        EqSettings s;
        s.b2Hz = c.hz, s.b2Q = c.q, s.b2Db = c.db;
        for (double hz : probeHz)
        {
            if (hz > 0.3 * rate)
                continue; // matched at DC and the centre only: see the upper-band test
            SCOPED_TRACE (testing::Message() << c.hz << " Hz Q " << c.q << " " << c.db << " dB, probe " << hz);
            // A cut is defined as the inverse of the boost by the same amount.
            const double expected = c.db >= 0.0 ? analoguePeakDb (hz, c.hz, c.q, c.db) : -analoguePeakDb (hz, c.hz, c.q, -c.db);
            EXPECT_NEAR (measuredDb (s, hz), expected, 0.1);
        }
    }
    EqSettings up, down;
    up.b1Db = 6.0, down.b1Db = -6.0;
    for (double hz : { 100.0, 500.0, 2000.0 })
        EXPECT_NEAR (measuredDb (up, hz) + measuredDb (down, hz), 0.0, 1e-3);
}

TEST (Equaliser, UpperBandFollowsTheMatchedDesignToNyquist)
{
    // The low-pass keeps one zero (b2 = 0) and is matched at DC and the corner; the peak
    // is matched at DC and in value and slope at its centre. Neither is held at Nyquist,
    // so above about 0.27 fs they rise above the analogue curve (by up to 2.4 dB for the
    // low-pass and 1.2 dB for an 8 kHz peak at 0.49 fs). The expected figures are those
    // sections' responses, worked out from the design equations on their own.
    struct Case { const char* name; EqSettings settings; double db[5]; };
    EqSettings lp10k, lp20k, lp24, peak8k, cut12k;
    lp10k.lpOn = lp20k.lpOn = lp24.lpOn = true;
    lp10k.lpHz = 10000.0, lp20k.lpHz = 20000.0, lp24.lpHz = 8000.0, lp24.lpSlope = 24;
    peak8k.b2Hz = 8000.0, peak8k.b2Q = 1.0, peak8k.b2Db = 12.0;
    cut12k.b3On = true, cut12k.b3Hz = 12000.0, cut12k.b3Q = 0.7, cut12k.b3Db = -9.0;
    const double probes[5] { 16000.0, 18000.0, 20000.0, 22000.0, 23500.0 };
    const Case cases[] {
        { "LP 12 at 10 kHz", lp10k, { -8.574, -10.150, -11.396, -12.205, -12.470 } },
        { "LP 12 at 20 kHz", lp20k, { -1.767, -2.405, -3.010, -3.455, -3.609 } }, // the corner: -3.010 as analogue
        { "LP 24 at 8 kHz", lp24, { -23.619, -27.180, -29.898, -31.634, -32.197 } },
        { "peak 8 kHz Q 1 +12 dB", peak8k, { 7.677, 6.914, 6.384, 6.072, 5.975 } },
        { "band 3 at 12 kHz Q 0.7 -9 dB", cut12k, { -8.500, -8.118, -7.791, -7.575, -7.505 } },
    };
    for (const auto& c : cases)
        for (int i = 0; i < 5; ++i)
        {
            SCOPED_TRACE (testing::Message() << c.name << " at " << probes[i] << " Hz");
            EXPECT_NEAR (measuredDb (c.settings, probes[i]), c.db[i], 0.1);
        }
    // The matched points hold up to Nyquist: a peak's centre gain and a low-pass corner.
    EqSettings top;
    top.b2Hz = 12000.0, top.b2Q = 6.0, top.b2Db = 15.0;
    EXPECT_NEAR (measuredDb (top, 12000.0), 15.0, 0.02);
    EqSettings corner;
    corner.lpOn = true, corner.lpHz = 20000.0, corner.lpSlope = 48;
    EXPECT_NEAR (measuredDb (corner, 20000.0), analogueCutDb (false, 20000.0, 20000.0, { 0.98078528, 0.83146961, 0.55557023, 0.19509032 }, false), 0.05);
}

TEST (Equaliser, ShelvesReachTheirGainAndHalfItAtTheCorner)
{
    for (double db : { -12.0, 6.0, 15.0 })
    {
        SCOPED_TRACE (db);
        EqSettings lo;
        lo.loDb = db, lo.loHz = 100.0;
        EXPECT_NEAR (measuredDb (lo, 20.0), db, 0.35);
        EXPECT_NEAR (measuredDb (lo, 100.0), db / 2.0, 0.1);
        EXPECT_NEAR (measuredDb (lo, 4000.0), 0.0, 0.1);
        EqSettings hi;
        hi.hiDb = db, hi.hiHz = 4000.0;
        EXPECT_NEAR (measuredDb (hi, 21000.0), db, 0.35);
        EXPECT_NEAR (measuredDb (hi, 4000.0), db / 2.0, 0.1);
        EXPECT_NEAR (measuredDb (hi, 100.0), 0.0, 0.1);
    }
}

TEST (Equaliser, FlatSettingsPassBitExactAndBassRestrictions)
{
    Equaliser eq;
    eq.prepare ({ rate, 64, 2 });
    eq.update ({}, false);
    for (int i = 0; i < Equaliser::numSections; ++i)
        EXPECT_FALSE (eq.section (i).on);
    auto noise = fx::whiteNoise (4800, 0.5f);
    const auto copy = noise;
    float* ch[] { noise.data() };
    eq.process (ch, 1, 4800);
    EXPECT_EQ (noise, copy);

    EqSettings s;
    s.hpOn = s.lpOn = s.b3On = true;
    s.b2Db = s.b3Db = 6.0;
    s.b1Db = 3.0, s.b1Hz = 60.0;
    eq.update (s, true);
    for (int i : { 0, 4, 10, 11 })
        EXPECT_FALSE (eq.section (i).on);
    EXPECT_TRUE (eq.section (9).on);
    EXPECT_NEAR (measuredDb (s, 200.0, true), 3.0, 0.05); // band 1 moved up to 200 Hz

    EqSettings lp;
    lp.lpOn = true, lp.lpHz = 20000.0;
    EXPECT_NEAR (measuredDb (lp, 20.0, false, 32000.0), 0.0, 0.01);
    EXPECT_NEAR (measuredDb (lp, 15680.0, false, 32000.0), -3.0, 0.5);
}
