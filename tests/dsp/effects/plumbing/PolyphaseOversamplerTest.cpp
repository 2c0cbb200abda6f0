/*
 * Checks the oversampler from its filter design up to whole signals: prototype length, symmetry
 * and gain, then interpolation and decimation against constants, tones and convolutions worked out
 * in double precision. Each test calls design first, since it fixes the factor, channels and taps
 * that the later calls run with. Interpolation turns n samples into n x factor and decimation
 * turns them back. Both carry history between calls, so a signal fed in uneven pieces must match
 * one long call.
 */
#include "dsp/effects/plumbing/PolyphaseOversampler.h"
#include "dsp/math/CpuFeatures.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/EffectsSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

using namespace meridian::dsp;
namespace fx = vesper::test::effects;

TEST (PolyphaseOversampler, PrototypeSizesSymmetryAndUnitDcGain)
{
    polyphaseOversampler drive;
    ASSERT_TRUE (drive.design (8, 2, 64));
    EXPECT_EQ (drive.prototypeLength(), 512);
    EXPECT_EQ (drive.phaseStride(), 64);
    const auto& h = drive.prototype();
    EXPECT_EQ (h.size(), 512u);
    EXPECT_NEAR (std::accumulate (h.begin(), h.end(), 0.0), 1.0, 1e-5);
    // Mirror symmetry gives linear phase, which is what lets latency() be a single number for all
    // frequencies. The pairs run from taps 0 and 511 in to 255 and 256.
    for (int j = 0; j < 256; ++j)
        EXPECT_NEAR (h[static_cast<size_t> (j)], h[static_cast<size_t> (511 - j)], 1e-7f);

    polyphaseOversampler limiter;
    ASSERT_TRUE (limiter.design (4, 20, 16));
    // A symmetric 64-tap prototype delays by 31.5 high-rate samples each way, 63 for the round
    // trip. Decimation ends each output on the last of its 4 samples, which takes 3 off: (63 - 3)
    // / 4 = 15 base-rate samples.
    EXPECT_EQ (limiter.latency(), 15);
    // 20 channels were asked for and 16 granted with design still returning true: a large channel
    // count is capped, while bad taps or factors are refused.
    EXPECT_EQ (limiter.channels(), 16);

    // Three taps are too few and a factor of 65 too large. A refusal leaves the earlier design in
    // force, so the caller must look at the return value to notice it.
    EXPECT_FALSE (drive.design (8, 2, 3));
    EXPECT_FALSE (drive.design (65, 2, 64));
    EXPECT_EQ (drive.prototypeLength(), 512); // refused designs change nothing
    polyphaseOversampler::Footprint sizes;
    EXPECT_FALSE (polyphaseOversampler::footprint (4, 2, 1025, sizes));
    ASSERT_TRUE (polyphaseOversampler::footprint (4, 2, 16, sizes));
    EXPECT_EQ (sizes.prototype, 64);
}

TEST (PolyphaseOversampler, DcPassesTheRoundTripAtUnity)
{
    polyphaseOversampler o;
    ASSERT_TRUE (o.design (4, 1, 16));
    fx::Signal in (256, 1.0f), up (1024), down (256);
    const float* ins[] { in.data() };
    float* ups[] { up.data() };
    // Both calls count frames at the base rate: 256 frames in give 1024 out here, and the
    // decimation below reads those 1024 to write 256.
    EXPECT_NO_ALLOCATION (o.interpolate (ins, 1, 256, ups));
    // Output i reaches back 63 high-rate samples, so by i = 64 the silence before the first input
    // has left the filter. From there each phase must give 1 by itself, or the constant would
    // carry a ripple that repeats every 4 samples.
    for (int i = 64; i < 1024; ++i)
        EXPECT_NEAR (up[static_cast<size_t> (i)], 1.0f, 1e-3f);
    EXPECT_NO_ALLOCATION (o.decimate (0, up.data(), 256, down.data()));
    for (int i = 64; i < 256; ++i)
        EXPECT_NEAR (down[static_cast<size_t> (i)], 1.0f, 1e-4f);
}

TEST (PolyphaseOversampler, ImagesAreRejectedByTheDesignedStopBand)
{
    // Kaiser beta 9 promises about 90 dB (A = beta / 0.1102 + 8.7).
    struct Case { int factor, taps; double toneHz, imageHz; };
    // Images lie at multiples of 48000 Hz plus or minus the tone: 48000 - 1000 = 47000 in the
    // first case, 48000 + 10000 = 58000 in the last.
    const Case cases[] { { 8, 64, 1000.0, 47000.0 }, { 8, 64, 5000.0, 43000.0 }, { 8, 64, 18000.0, 30000.0 },
                         { 4, 16, 1000.0, 47000.0 }, { 4, 16, 10000.0, 58000.0 } };
    constexpr double rate = 48000.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "x" << c.factor << " " << c.taps << " taps, tone " << c.toneHz);
        polyphaseOversampler o;
        ASSERT_TRUE (o.design (c.factor, 1, c.taps));
        const int n = 9600;
        const auto in = fx::sine (c.toneHz, rate, n, 0.5f);
        fx::Signal up (static_cast<size_t> (n * c.factor));
        const float* ins[] { in.data() };
        float* ups[] { up.data() };
        o.interpolate (ins, 1, n, ups);
        const double highRate = rate * c.factor;
        const double tone = fx::toneMagnitude (up, c.toneHz, highRate, n);
        const double image = fx::toneMagnitude (up, c.imageHz, highRate, n);
        EXPECT_NEAR (tone, 0.5, 0.01);
        EXPECT_LT (fx::toDb (image / tone), -88.0);
    }
}

TEST (PolyphaseOversampler, DecimationInAnyPiecesIsTheWholeConvolution)
{
    // Outputs are summed in groups: pieces of every size must give what one long call gives,
    // and that is the prototype convolved with the high-rate input, newest sample first.
    for (const int factor : { 4, 8 })
    {
        SCOPED_TRACE (factor);
        const int m = 700;
        const auto in = fx::sine (3100.0, 48000.0 * factor, m * factor, 0.7f);
        polyphaseOversampler whole, pieces;
        ASSERT_TRUE (whole.design (factor, 1, 16));
        ASSERT_TRUE (pieces.design (factor, 1, 16));
        fx::Signal once (static_cast<size_t> (m)), split (static_cast<size_t> (m));
        whole.decimate (0, in.data(), m, once.data());
        const int sizes[] { 1, 3, 4, 5, 2, 7, 64, 9, 1, 4 };
        for (int done = 0, k = 0; done < m; ++k)
        {
            const int n = std::min (sizes[k % 10], m - done);
            EXPECT_NO_ALLOCATION (pieces.decimate (0, in.data() + done * factor, n, split.data() + done));
            done += n;
        }
        // Equality is exact, with no tolerance: an output must round the same way whether it is
        // summed in a group or left over at the end of a piece.
        EXPECT_EQ (once, split);

        const auto& h = whole.prototype();
        for (int i = 0; i < m; i += 37)
        {
            double expected = 0.0;
            // Output i ends on the last high-rate sample of its frame: with factor 4, output 0
            // uses inputs 0 to 3 and output 37 has input 151 as its newest. Samples before the
            // start count as zero.
            const int newest = i * factor + factor - 1;
            for (int j = 0; j < static_cast<int> (h.size()) && newest - j >= 0; ++j)
                expected += static_cast<double> (h[static_cast<size_t> (j)]) * in[static_cast<size_t> (newest - j)];
            EXPECT_NEAR (once[static_cast<size_t> (i)], expected, 1e-6) << i;
        }
    }
}

TEST (PolyphaseOversampler, InterpolationInAnyPiecesIsTheWholeConvolution)
{
    // Pieces shorter and longer than a phase, for both designs in use: each high-rate sample is
    // factor x the prototype convolved with the zero-stuffed input, whatever the pieces.
    struct Case { int factor, taps; };
    for (const auto c : { Case { 4, 16 }, Case { 8, 64 } })
    {
        SCOPED_TRACE (c.factor);
        const int n = 900;
        const auto in = fx::sine (1700.0, 48000.0, n, 0.8f);
        polyphaseOversampler whole, pieces;
        ASSERT_TRUE (whole.design (c.factor, 1, c.taps));
        ASSERT_TRUE (pieces.design (c.factor, 1, c.taps));
        fx::Signal once (static_cast<size_t> (n * c.factor)), split (once.size());
        const float* ins[] { in.data() };
        float* onceOut[] { once.data() };
        whole.interpolate (ins, 1, n, onceOut);
        // The sizes add up to 512, so the second round reaches 895 of the 900 samples before its
        // 129, which std::min cuts to the 5 left. 15, 16, 17 and 64, 65 straddle the two tap
        // counts.
        const int sizes[] { 1, 15, 16, 17, 3, 64, 65, 200, 2, 129 };
        for (int done = 0, k = 0; done < n; ++k)
        {
            const int m = std::min (sizes[k % 10], n - done);
            const float* from[] { in.data() + done };
            float* to[] { split.data() + done * c.factor };
            EXPECT_NO_ALLOCATION (pieces.interpolate (from, 1, m, to));
            done += m;
        }
        EXPECT_EQ (once, split);

        const auto& h = whole.prototype();
        for (int i = 0; i < n * c.factor; i += 41)
        {
            double expected = 0.0;
            // Visits just the taps that meet a real input, as the others would multiply stuffed
            // zeros. For i = 41 and factor 4, j runs 1, 5, 9 and so on, pairing h[1] with in[10].
            for (int j = i % c.factor; j < whole.prototypeLength() && i - j >= 0; j += c.factor)
                expected += static_cast<double> (h[static_cast<size_t> (j)]) * in[static_cast<size_t> ((i - j) / c.factor)];
            // The whole prototype sums to 1, so one phase sums to about 1 / factor; multiplying by
            // the factor brings the level back to unity.
            EXPECT_NEAR (once[static_cast<size_t> (i)], c.factor * expected, 1e-5) << i;
        }
    }
}

TEST (PolyphaseOversampler, TheWideLoopsGiveTheNarrowLoopsBits)
{
    // Every factor in use and one that leaves phases over, a tap count that pads its phases,
    // two channels, in pieces of every size: the 256-bit loops must give the same floats.
    if (! CpuFeatures::hasAvx2Fma())
        GTEST_SKIP() << "this processor has no AVX2";
    struct Case { int factor, taps; };
    for (const auto c : { Case { 2, 64 }, Case { 4, 16 }, Case { 6, 13 }, Case { 8, 64 } })
    {
        SCOPED_TRACE (c.factor);
        const int n = 1000;
        const fx::Signal in[] { fx::whiteNoise (n, 0.9f, 3), fx::sine (2300.0, 48000.0, n, 0.7f) };
        polyphaseOversampler narrow, wide;
        // The last argument picks the loops and nothing else differs between the two objects, so a
        // mismatch below can come from the loops alone.
        ASSERT_TRUE (narrow.design (c.factor, 2, c.taps, false));
        ASSERT_TRUE (wide.design (c.factor, 2, c.taps, true));
        fx::Signal up[2][2], down[2][2];
        for (int form = 0; form < 2; ++form)
        {
            auto& o = form == 0 ? narrow : wide;
            for (int ch = 0; ch < 2; ++ch)
                up[form][ch].assign (static_cast<size_t> (n * c.factor), 0.0f), down[form][ch].assign (static_cast<size_t> (n), 0.0f);
            const int sizes[] { 1, 15, 16, 17, 3, 64, 65, 200, 2, 129 };
            for (int done = 0, k = 0; done < n; ++k)
            {
                const int m = std::min (sizes[k % 10], n - done);
                const float* from[] { in[0].data() + done, in[1].data() + done };
                float* to[] { up[form][0].data() + done * c.factor, up[form][1].data() + done * c.factor };
                o.interpolate (from, 2, m, to);
                for (int ch = 0; ch < 2; ++ch)
                    o.decimate (ch, to[ch], m, down[form][ch].data() + done);
                done += m;
            }
        }
        for (int ch = 0; ch < 2; ++ch)
        {
            // memcmp compares the stored bits, so it tells -0 from +0, which == on floats does
            // not.
            EXPECT_EQ (0, std::memcmp (up[0][ch].data(), up[1][ch].data(), up[0][ch].size() * sizeof (float))) << "interpolation, channel " << ch;
            EXPECT_EQ (0, std::memcmp (down[0][ch].data(), down[1][ch].data(), down[0][ch].size() * sizeof (float))) << "decimation, channel " << ch;
        }
    }
}
