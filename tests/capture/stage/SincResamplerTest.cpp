#include "capture/stage/SincResampler.h"
#include "tests/support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using quillmark::nam::SincResampler;

std::vector<float> ramp (int n, float from = 1.0f)
{
    std::vector<float> v ((size_t) n);
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = from + (float) i;
    return v;
}

TEST (SincResampler, EqualRatesPassSamplesThroughDelayedBy32)
{
    SincResampler r;
    r.setUp (128, 48000.0, 48000.0);
    EXPECT_TRUE (r.isPassthrough());
    std::vector<float> out (256);
    EXPECT_EQ (r.read (out.data(), 256), 0) << "nothing to read right after set-up";

    const auto in = ramp (100);
    std::vector<float> all;
    for (int start = 0; start < 100; start += 25)
    {
        r.push (in.data() + start, 25);
        int n = 0;
        EXPECT_NO_ALLOCATION (n = r.read (out.data(), 256));
        EXPECT_EQ (n, 25);
        all.insert (all.end(), out.begin(), out.begin() + n);
    }
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ (all[(size_t) i], i < 32 ? 0.0f : in[(size_t) i - 32]) << i;

    r.clear();
    EXPECT_EQ (r.filled(), 64);
    EXPECT_EQ (r.read (out.data(), 256), 0);
}

TEST (SincResampler, APushLargerThanTheHistoryKeepsItsNewestSamples)
{
    SincResampler r;
    r.setUp (8, 48000.0, 48000.0);
    ASSERT_EQ (r.capacity(), 80);
    const auto in = ramp (200);
    r.push (in.data(), 200);
    EXPECT_EQ (r.filled(), 80);
    std::vector<float> out (100);
    const int n = r.read (out.data(), 100);
    ASSERT_EQ (n, 80 - 32 - 31);
    EXPECT_EQ (out[0], in[200 - 80 + 31]) << "restarts at position 31 of the newest samples";
}

TEST (SincResampler, UnusableRatesStepOne)
{
    for (const double bad : { 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        SincResampler r;
        r.setUp (64, bad, 48000.0);
        EXPECT_EQ (r.inputStep(), 1.0);
        EXPECT_TRUE (r.isPassthrough());
    }
}

TEST (SincResampler, ConvertsASineAccuratelyWhateverTheBlocking)
{
    struct Case
    {
        double from, to;
    };
    for (const Case c : { Case { 44100.0, 48000.0 }, Case { 48000.0, 44100.0 }, Case { 96000.0, 48000.0 }, Case { 48000.0, 88200.0 } })
    {
        SCOPED_TRACE (c.from);
        SCOPED_TRACE (c.to);
        const double hz = 1000.0;
        std::vector<float> in (8192);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = (float) std::sin (2.0 * M_PI * hz * (double) i / c.from);

        const auto run = [&] (int blockSize)
        {
            SincResampler r;
            r.setUp (2 * blockSize + 16, c.from, c.to);
            std::vector<float> out, chunk ((size_t) (4 * blockSize + 64));
            for (size_t start = 0; start < in.size(); start += (size_t) blockSize)
            {
                const int n = (int) std::min<size_t> ((size_t) blockSize, in.size() - start);
                r.push (in.data() + start, n);
                const int got = r.read (chunk.data(), (int) chunk.size());
                out.insert (out.end(), chunk.begin(), chunk.begin() + got);
            }
            return out;
        };

        const auto out = run (64);
        const auto other = run (37);
        ASSERT_GT (out.size(), 4000u);
        double worst = 0.0;
        for (size_t j = 200; j < std::min (out.size(), other.size()) - 100; ++j)
        {
            // Output j sits at input position j * step - 32.
            const double t = ((double) j * c.from / c.to - 32.0) / c.from;
            worst = std::max (worst, std::abs ((double) out[j] - std::sin (2.0 * M_PI * hz * t)));
            ASSERT_NEAR (out[j], other[j], 1e-6) << j;
        }
        EXPECT_LT (worst, 1e-4);
    }
}
} // namespace
