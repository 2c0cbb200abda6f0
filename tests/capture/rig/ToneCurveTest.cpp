/*
 * Checks the two halves of tone shaping: dB curves worked out from control settings, and the
 * minimum-phase filter that turns such a curve into taps. The filter tests go from a curve on a
 * frequency grid to taps and back to dB through responseDb, so they judge the response and not the
 * method used. The curve tests use flat or ramp-shaped curves, where each expected value can be
 * worked out by hand. A curve and its grid must have the same length throughout; a mismatch yields
 * an empty or unchanged result.
 */
#include "capture/rig/MinimumPhase.h"
#include "capture/rig/ToneCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
using namespace quillmark::rigplayer;
namespace device = meridian::device;

// Sums the Fourier series of the taps directly at one frequency, so hz need not fall on an FFT
// bin. Taps that cancel to zero there give minus infinity.
double responseDb (const std::vector<float>& h, double hz, double rate)
{
    std::complex<double> sum = 0.0;
    const double w = 2.0 * M_PI * hz / rate;
    for (size_t n = 0; n < h.size(); ++n)
        sum += (double) h[n] * std::polar (1.0, -w * (double) n);
    return 20.0 * std::log10 (std::abs (sum));
}

// The step is a constant ratio, (hi / lo)^(1 / (n - 1)), so n must be at least 2 and lo above
// zero.
std::vector<double> logGrid (double lo, double hi, int n)
{
    std::vector<double> f ((size_t) n);
    for (int i = 0; i < n; ++i)
        f[(size_t) i] = lo * std::pow (hi / lo, (double) i / (n - 1));
    return f;
}

TEST (MinimumPhase, RefusesWhatNeedsNoFilter)
{
    const std::vector<double> f { 100.0, 1000.0, 10000.0 };
    EXPECT_TRUE (designMinimumPhase ({ 0.0, 0.0, 0.0 }, f, 48000.0).empty());
    // A curve that stays under 0.05 dB everywhere counts as flat and gets no filter; one point at
    // exactly 0.05, as in the last size check below, is enough for the full 1024 taps.
    EXPECT_TRUE (designMinimumPhase ({ 0.049, -0.049, 0.0 }, f, 48000.0).empty());
    EXPECT_TRUE (designMinimumPhase ({ 3.0, 3.0, 3.0 }, f, 0.0).empty());
    EXPECT_TRUE (designMinimumPhase ({ 3.0, 3.0 }, f, 48000.0).empty());
    EXPECT_TRUE (designMinimumPhase ({ 3.0 }, { 100.0 }, 48000.0).empty());
    EXPECT_EQ (designMinimumPhase ({ 0.05, 0.0, 0.0 }, f, 48000.0).size(), 1024u);
    // A grid from 0 Hz (a rig may give "f_lo": 0) has NaN points: no filter rather than NaN taps.
    const auto zeroGrid = controlGrid ({ 0.0, 20000.0, 3 });
    EXPECT_TRUE (designMinimumPhase ({ 3.0, 3.0, 3.0 }, zeroGrid, 48000.0).empty());
    EXPECT_TRUE (designMinimumPhase ({ 3.0, std::nan (""), 3.0 }, f, 48000.0).empty());
    EXPECT_TRUE (designMinimumPhase ({ 3.0, 3.0, 3.0 }, { -1.0, 1000.0, 10000.0 }, 48000.0).empty());
}

TEST (MinimumPhase, ConstantGainIsAnImpulseAtTheFront)
{
    const auto h = designMinimumPhase ({ 6.0, 6.0 }, { 100.0, 10000.0 }, 48000.0);
    ASSERT_EQ (h.size(), 1024u);
    EXPECT_NEAR (h[0], std::pow (10.0, 6.0 / 20.0), 1e-3);
    for (size_t i = 1; i < h.size(); ++i)
        ASSERT_NEAR (h[i], 0.0, 1e-4) << i;
    for (const double hz : { 20.0, 1000.0, 20000.0 })
        EXPECT_NEAR (responseDb (h, hz, 48000.0), 6.0, 0.01);
}

TEST (MinimumPhase, RecoversAKnownMinimumPhaseFilter)
{
    // |1 - 0.5 z^-1| has the minimum-phase response {1, -0.5}; its mirror {-0.5, 1} has the same
    // magnitude, so only a minimum-phase design lands on the first.
    const double rate = 48000.0;
    const auto f = logGrid (1.0, 24000.0, 4000);
    std::vector<double> curve;
    for (const double hz : f)
    {
        const double w = 2.0 * M_PI * hz / rate;
        // The squared magnitude of 1 - 0.5 z^-1 is 1 + 0.25 - cos w, hence 10 and not 20 before
        // the log. It runs from 0.25 (-6 dB) at 0 Hz to 2.25 (+3.5 dB) at 24 kHz.
        curve.push_back (10.0 * std::log10 (1.0 - std::cos (w) + 0.25));
    }
    const auto h = designMinimumPhase (curve, f, rate);
    ASSERT_EQ (h.size(), 1024u);
    EXPECT_NEAR (h[0], 1.0, 0.01);
    EXPECT_NEAR (h[1], -0.5, 0.01);
    double rest = 0.0;
    for (size_t i = 2; i < h.size(); ++i)
        rest = std::max (rest, (double) std::abs (h[i]));
    EXPECT_LT (rest, 0.01);
}

TEST (MinimumPhase, ShapedCurveMatchesAndFrontLoadsItsEnergy)
{
    const double rate = 48000.0;
    std::vector<double> grid, curve;
    for (int i = 0; i < 121; ++i)
    {
        const double hz = 20.0 * std::pow (1000.0, i / 120.0);
        grid.push_back (hz);
        // A shelf rising from -4 dB to +6 dB with its middle at 1500 Hz, less a 3 dB dip centred
        // on 300 Hz.
        curve.push_back (-4.0 + 10.0 / (1.0 + std::pow (1500.0 / hz, 2.0)) - 3.0 * std::exp (-std::pow (std::log (hz / 300.0), 2.0)));
    }
    const auto h = designMinimumPhase (curve, grid, rate);
    ASSERT_EQ (h.size(), 1024u);
    for (size_t i = 0; i < grid.size(); i += 4)
    {
        // 1024 taps at 48 kHz resolve about 47 Hz (48000 / 1024), so the lowest points of the grid
        // are left out of the comparison.
        if (grid[i] >= 60.0)
        {
            EXPECT_NEAR (responseDb (h, grid[i], rate), curve[i], 0.1) << grid[i] << " Hz";
        }
    }

    // Any other phase with this magnitude (here the linear-phase, centred one) holds its energy later.
    std::vector<std::complex<float>> spectrum (8192);
    // Builds the linear-phase rival: the same curve read at bins 48000 / 8192 = 5.86 Hz apart,
    // with a phase that delays everything by 512 samples. Between grid points the dB value is
    // linear in log frequency, and outside the grid the end values hold, which also keeps log (0)
    // away at k = 0.
    for (int k = 0; k <= 4096; ++k)
    {
        const double hz = k * rate / 8192.0;
        size_t j = 0;
        while (j + 1 < grid.size() && grid[j + 1] < hz)
            ++j;
        const double db = hz <= grid.front() ? curve.front()
                          : hz >= grid.back() ? curve.back()
                          : curve[j] + (curve[j + 1] - curve[j]) * std::log (hz / grid[j]) / std::log (grid[j + 1] / grid[j]);
        spectrum[(size_t) k] = std::polar ((float) std::pow (10.0, db / 20.0), (float) (-2.0 * M_PI * k * 512.0 / 8192.0));
        // The mirrored half must be the conjugate for the time signal to be real. Bins 0 and 4096
        // have no partner; mirroring bin 0 would write to index 8192, past the end.
        if (k > 0 && k < 4096)
            spectrum[(size_t) (8192 - k)] = std::conj (spectrum[(size_t) k]);
    }
    std::vector<float> linear (1024);
    for (int n = 0; n < 1024; ++n)
    {
        std::complex<double> sum = 0.0;
        for (int k = 0; k < 8192; k += 1)
            sum += std::complex<double> (spectrum[(size_t) k]) * std::polar (1.0, 2.0 * M_PI * k * n / 8192.0);
        linear[(size_t) n] = (float) (sum.real() / 8192.0);
    }
    double minEnergy = 0.0, linEnergy = 0.0;
    for (size_t n = 0; n < 1024; ++n)
    {
        minEnergy += (double) h[n] * h[n];
        linEnergy += (double) linear[n] * linear[n];
        // Compared only up to sample 511, before the rival reaches its centre at 512. The factor
        // 0.999 leaves room for rounding and for the cut to 1024 taps.
        if (n < 512)
        {
            ASSERT_GE (minEnergy, linEnergy * 0.999) << "partial energy at " << n;
        }
    }
    double front = 0.0;
    for (size_t n = 0; n < 32; ++n)
        front += (double) h[n] * h[n];
    EXPECT_GT (front / minEnergy, 0.9) << "energy front-loaded";
    EXPECT_LT (std::abs (h[1023]), 1e-4f) << "faded tail";
}

TEST (RigToneCurve, GridsHoldsAndTrustedRanges)
{
    EXPECT_TRUE (controlGrid ({ 20.0, 20000.0, 0 }).empty());
    const auto two = controlGrid ({ 20.0, 20000.0, 1 });
    ASSERT_EQ (two.size(), 2u);
    EXPECT_DOUBLE_EQ (two[1], 20000.0);
    const auto analysis = analysisFrequencies();
    ASSERT_EQ (analysis.size(), 121u);
    EXPECT_EQ (analysis.back(), 20000.0);
    EXPECT_DOUBLE_EQ (analysis[40], 200.0);

    std::vector<double> grid = controlGrid ({ 20.0, 20000.0, 121 });
    std::vector<double> ramp (121);
    // Each value equals its index, so a held value tells which grid point it was copied from:
    // points 0 to 15 must all read 16, the first point at or above 50 Hz.
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (double) i;
    const auto held = holdOutside (ramp, grid, 50.0, grid.back());
    const size_t first50 = 15; // 20 x 1000^(15/120) = 47.4 Hz, the last point below 50 Hz
    EXPECT_LT (grid[first50], 50.0);
    EXPECT_GE (grid[first50 + 1], 50.0);
    for (size_t i = 0; i <= first50; ++i)
        EXPECT_EQ (held[i], (double) first50 + 1);
    EXPECT_EQ (held[120], 120.0);
    // This whole grid lies below 50 Hz, so there is no value to hold and the curve becomes 0 dB.
    const auto low = controlGrid ({ 20.0, 40.0, 10 });
    EXPECT_EQ (holdOutside (std::vector<double> (10, 3.0), low, 50.0, low.back()), std::vector<double> (10, 0.0));
    EXPECT_EQ (holdOutside ({ 1.0, 2.0 }, low, 50.0, 100.0), (std::vector<double> { 1.0, 2.0 })) << "lengths differ";

    device::Trusted trusted;
    trusted.levels = 2;
    trusted.loIndex = 3;
    trusted.hiIndex = 100;
    auto t = ramp;
    applyTrusted (t, trusted);
    EXPECT_EQ (t[0], 3.0);
    EXPECT_EQ (t[2], 3.0);
    EXPECT_EQ (t[50], 50.0);
    EXPECT_EQ (t[120], 100.0);
    // With the low index above the high one no point is left to trust, and the curve is flattened
    // to 0 dB instead of being held.
    trusted.loIndex = 10;
    trusted.hiIndex = 5;
    t = ramp;
    applyTrusted (t, trusted);
    EXPECT_EQ (t, std::vector<double> (121, 0.0));
    trusted.levels = 1;
    t = ramp;
    applyTrusted (t, trusted);
    EXPECT_EQ (t, ramp) << "one level: no trusted range";
}

// Two flat positions, -2 dB at norm 0 and +4 dB at norm 1. With a sweep of 10, the setting "5" is
// norm 0.5 and gives -2 + 0.5 x 6 = 1 dB at every point.
device::Tone curveTone (const std::string& name, const std::string& placement, int points)
{
    device::Tone tone;
    tone.name = name;
    tone.sweep = 10;
    tone.placement = placement;
    tone.grid = { 20.0, 20000.0, points };
    device::TonePosition dull, bright;
    dull.value = "dull";
    dull.norm = 0.0;
    dull.db.assign ((size_t) points, -2.0);
    bright.value = "bright";
    bright.norm = 1.0;
    bright.db.assign ((size_t) points, 4.0);
    tone.positions = { dull, bright };
    return tone;
}

TEST (RigToneCurve, ControlCurvesAtSettings)
{
    const auto tone = curveTone ("presence", "post", 11);
    const auto grid = controlGrid (tone.grid);
    EXPECT_EQ (toneControlCurve (tone, "0", grid), std::vector<double> (11, -2.0)) << "on the first norm";
    EXPECT_EQ (toneControlCurve (tone, "5", grid), std::vector<double> (11, 1.0)) << "dB average half way";
    EXPECT_EQ (toneControlCurve (tone, "bright", grid), std::vector<double> (11, 4.0));
    EXPECT_TRUE (toneControlCurve (tone, "shiny", grid).empty());
    EXPECT_TRUE (toneControlCurve (curveTone ("one", "post", 1), "bright", controlGrid ({ 20.0, 20000.0, 1 })).empty())
        << "one-value curves never match a two-point grid";

    // "presence" at 10 gives +4 dB and "body" at 0 gives -2 dB, so the sum is 2 dB. Their grids
    // have 11 and 31 points, so both must be brought onto the 121 analysis points before they can
    // be added.
    device::TextMap settings { { "presence", "10" }, { "body", "0" } };
    std::vector<double> sum;
    const std::vector<device::Tone> tones { tone, curveTone ("body", "post", 31), curveTone ("pre", "pre", 11) };
    ASSERT_TRUE (sumToneCurves (tones, settings, 1, analysisFrequencies(), sum));
    ASSERT_EQ (sum.size(), 121u);
    EXPECT_DOUBLE_EQ (sum[60], 4.0 - 2.0) << "post controls add in dB";
    // A text that matches no position fails the whole sum; the tone is not quietly left out.
    settings["pre"] = "shiny";
    EXPECT_FALSE (sumToneCurves (tones, settings, 0, analysisFrequencies(), sum));
}

TEST (RigToneCurve, BlendLawGains)
{
    device::Blend blend;
    blend.name = "mix";
    blend.sweep = 10;
    device::BlendPosition dry, wet;
    dry.value = "dry";
    dry.norm = 0.0;
    dry.dryDb = -120.0;
    dry.wetDb = 0.0;
    wet.value = "wet";
    wet.norm = 1.0;
    wet.dryDb = 0.0;
    wet.wetDb = -120.0;
    blend.positions = { dry, wet };
    // Half way, the gains 0 and 1 average to 0.5, whereas averaging the dB values would give -60
    // dB, or 0.001. The tight tolerance also shows that -120 dB counts as true silence: a gain of
    // 1e-6 would give 0.5000005.
    auto g = blendLaw (blend, "5");
    EXPECT_NEAR (g.dry, 0.5, 1e-12) << "linear in gain";
    EXPECT_NEAR (g.wet, 0.5, 1e-12);
    g = blendLaw (blend, "wet");
    EXPECT_EQ (g.dry, 1.0);
    EXPECT_EQ (g.wet, 0.0);
    blend.polarity = -1;
    EXPECT_NEAR (blendLaw (blend, "10").dry, -1.0, 1e-12);
    // A setting that cannot be read falls back to the wet path alone at full gain.
    g = blendLaw (blend, "nothing");
    EXPECT_EQ (g.dry, 0.0);
    EXPECT_EQ (g.wet, 1.0);
}
} // namespace
