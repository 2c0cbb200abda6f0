/*
 * Checks how a running convolver passes from one response to the next: when the fade starts, what
 * is heard during it and when the new response has taken over. The expected output is built from
 * steadyOutput runs, in which each response has a convolver to itself, mixed with the weights of
 * smoothstep. Comparisons begin at sample 10000, because those runs also start with a fade from
 * silence. A swap keeps a fixed order: prepare, load A, process, load B while A plays, then
 * process until the state is idle again.
 */
#include "dsp/convolution/PartitionedConvolver.h"

#include "tests/support/ConvTestRig.h"
#include "tests/support/ConvReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using meridian::dsp::PartitionedConvolver;
using namespace vesper::test;

namespace
{
constexpr int maxLength = 240000;
constexpr int fadeLength = 2400;

// The length is read from the first channel, so a response needs at least one channel, and a
// second one must be as long as the first.
bool load (PartitionedConvolver& convolver, const ChannelData& response)
{
    const float* pointers[2] = { response[0].data(), response.size() > 1 ? response[1].data() : nullptr };
    return convolver.loadImpulse (pointers, static_cast<int> (response.size()), static_cast<int> (response[0].size()));
}

ChannelData decayingResponse (int channels, int length, unsigned seed)
{
    ChannelData response;
    for (int c = 0; c < channels; ++c)
    {
        auto h = convNoise (static_cast<std::size_t> (length), seed + static_cast<unsigned> (c));
        // The gain falls from 1 to about 0.05 (e to the power -3) whatever the length, so the last
        // partitions still carry enough signal for an error in them to show.
        for (std::size_t i = 0; i < h.size(); ++i)
            h[i] *= std::exp (-3.0f * static_cast<float> (i) / static_cast<float> (length));
        response.push_back (std::move (h));
    }
    return response;
}

ChannelData steadyOutput (const ChannelData& response, const ChannelData& signal, const std::vector<int>& pattern)
{
    PartitionedConvolver convolver;
    // signal.size() is the number of channels here, not of samples.
    EXPECT_TRUE (convolver.prepare (maxLength, fadeLength, static_cast<int> (signal.size())));
    EXPECT_TRUE (load (convolver, response));
    int allocatingCalls = 0;
    return runBlocks (convolver, signal, pattern, allocatingCalls);
}

// Compares pairs that lie wholly inside [from, to), so the step into x[from] is left out; a range
// of fewer than two samples gives 0.
double largestStep (const std::vector<float>& x, std::size_t from, std::size_t to)
{
    double step = 0.0;
    for (std::size_t t = from + 1; t < to; ++t)
        step = std::max (step, static_cast<double> (std::abs (x[t] - x[t - 1])));
    return step;
}

float smoothstep (int pos)
{
    // Dividing by fadeLength - 1 makes the weight 0 at pos 0 and 1 at pos 2399; pos 600 gives t =
    // 0.25 and a weight of about 0.156.
    const float t = static_cast<float> (pos) / static_cast<float> (fadeLength - 1);
    return t * t * (3.0f - 2.0f * t);
}
} // namespace

// A running convolver with response A gets B at swapAt: A alone is heard until the fade
// starts (at once, or after one 2048-sample catch-up for a spreading response), then the
// smoothstep mix of the outputs that A and B give when loaded long before, then B.
TEST (ConvolverHandOver, CrossfadesBetweenTheSteadyOutputsOfBothResponses)
{
    struct Case { int channels; int lengthA; int lengthB; std::vector<int> pattern; int catchUp; };
    // The catch-up depends on the incoming response: 90000 samples in stereo wait 2048 samples
    // when they arrive as B, but as A they do not delay the change to 5000.
    const Case cases[] = {
        { 1, 20000, 30000, { 64 }, 0 },
        { 2, 3000, 500, { 7 }, 0 },
        { 1, 144000, 144000, { 64 }, 2048 },
        { 1, 20000, 144000, { 3, 64, 511, 1, 1000 }, 2048 },
        { 2, 100000, 90000, { 256 }, 2048 },
        { 2, 90000, 5000, { 1000 }, 0 },
        { 2, 144000, 100000, { 1 }, 2048 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.channels << " ch, " << c.lengthA << " -> " << c.lengthB);
        const auto responseA = decayingResponse (c.channels, c.lengthA, 10);
        const auto responseB = decayingResponse (c.channels, c.lengthB, 20);
        ChannelData signal;
        for (int ch = 0; ch < c.channels; ++ch)
            signal.push_back (convNoise (40000, 30u + static_cast<unsigned> (ch)));
        const auto steadyA = steadyOutput (responseA, signal, c.pattern);
        const auto steadyB = steadyOutput (responseB, signal, c.pattern);

        PartitionedConvolver convolver;
        ASSERT_TRUE (convolver.prepare (maxLength, fadeLength, c.channels));
        ASSERT_TRUE (load (convolver, responseA));
        // 20037 is 69 samples past a multiple of 128 and 1605 past a multiple of 2048, so a fade
        // tied to a block boundary would start at the wrong sample.
        constexpr std::size_t swapAt = 20037; // inside a block of every stage
        ChannelData first, second;
        for (const auto& channel : signal)
        {
            first.emplace_back (channel.begin(), channel.begin() + swapAt);
            second.emplace_back (channel.begin() + swapAt, channel.end());
        }
        int allocatingCalls = 0;
        auto out = runBlocks (convolver, first, c.pattern, allocatingCalls);
        ASSERT_TRUE (load (convolver, responseB));
        EXPECT_FALSE (load (convolver, responseA)) << "a load while one is pending is refused";
        const auto rest = runBlocks (convolver, second, c.pattern, allocatingCalls);
        EXPECT_EQ (allocatingCalls, 0);
        // The second run has 19963 samples, far more than the longest hand-over of 2048 + 2400, so
        // the fade must be over by now.
        EXPECT_EQ (convolver.state(), PartitionedConvolver::idle);

        const std::size_t fadeStart = swapAt + static_cast<std::size_t> (c.catchUp);
        double peak = 0.0;
        for (std::size_t ch = 0; ch < signal.size(); ++ch)
        {
            // Both runs are joined so that index t means the same sample in out, steadyA and
            // steadyB.
            out[ch].insert (out[ch].end(), rest[ch].begin(), rest[ch].end());
            for (std::size_t t = 10000; t < out[ch].size(); ++t)
                peak = std::max ({ peak, static_cast<double> (std::abs (steadyA[ch][t])), static_cast<double> (std::abs (steadyB[ch][t])) });
        }
        const double tolerance = 1e-5 * peak;
        for (std::size_t ch = 0; ch < signal.size(); ++ch)
        {
            double worst = 0.0;
            for (std::size_t t = 10000; t < out[ch].size(); ++t)
            {
                double expected = steadyA[ch][t];
                if (t >= fadeStart + fadeLength)
                    expected = steadyB[ch][t];
                else if (t >= fadeStart)
                {
                    // With a catch-up fadeStart is 22085: the weight there is 0, so A alone is
                    // still expected, and it reaches 1 at 24484, the last sample of the fade.
                    const double w = smoothstep (static_cast<int> (t - fadeStart));
                    expected = steadyA[ch][t] * (1.0 - w) + steadyB[ch][t] * w;
                }
                worst = std::max (worst, std::abs (out[ch][t] - expected));
            }
            EXPECT_LE (worst, tolerance);

            // No step larger than the signals' own.
            const double own = std::max (largestStep (steadyA[ch], 10000, out[ch].size()), largestStep (steadyB[ch], 10000, out[ch].size()));
            // The weight moves by at most about 1.5 / 2399 = 0.0006 per sample, so a correct mix
            // adds next to nothing to the signals' own steps, while a click at either end of the
            // fade would stand out.
            EXPECT_LE (largestStep (out[ch], 10000, out[ch].size()), own * 1.001 + tolerance);
        }
    }
}

TEST (ConvolverHandOver, CatchUpLastsOneDeferredBlockAndOnlyForSpreadingResponses)
{
    const auto spreading = decayingResponse (1, 144000, 1);
    const auto shortOne = decayingResponse (1, 20000, 2);
    // Processed in place and starting at zero; this test reads the convolver's state, not its
    // output. Blocks of one sample let the catch-up be counted exactly.
    float sample = 0.0f;
    float* pointers[2] = { &sample, nullptr };

    PartitionedConvolver convolver;
    ASSERT_TRUE (convolver.prepare (maxLength, fadeLength, 1));
    // Before the deferred stage has completed a block the new response primes at once.
    ASSERT_TRUE (load (convolver, spreading));
    convolver.processBlock (pointers, 1);
    EXPECT_FALSE (convolver.isCatchingUp());
    settle (convolver);

    // 5000 samples complete two blocks of 2048, so the loads below meet a convolver that is past
    // its start.
    for (int i = 0; i < 5000; ++i)
        convolver.processBlock (pointers, 1);

    ASSERT_TRUE (load (convolver, shortOne));
    convolver.processBlock (pointers, 1);
    EXPECT_FALSE (convolver.isCatchingUp());
    settle (convolver);

    ASSERT_TRUE (load (convolver, spreading));
    int catchUpSamples = 0;
    // 4000 samples cover the catch-up of 2048 but only 1952 of the 2400 fade samples, so the loop
    // stops inside the fade.
    for (int i = 0; i < 4000; ++i)
    {
        convolver.processBlock (pointers, 1);
        if (convolver.isCatchingUp())
            ++catchUpSamples;
    }
    EXPECT_EQ (catchUpSamples, 2048);
    EXPECT_EQ (convolver.spreadPartitions(), 0) << "still the short response until the fade ends";
    settle (convolver);
    // 144000 samples need 70 partitions of 2048 after the first 2048 samples, and one of them is
    // not spread.
    EXPECT_EQ (convolver.spreadPartitions(), 69);
}

TEST (ConvolverHandOver, FirstResponseFadesInFromSilenceAndAOneSampleFadeSwitchesAtOnce)
{
    for (const int fade : { 1, fadeLength })
    {
        SCOPED_TRACE (fade);
        PartitionedConvolver convolver;
        ASSERT_TRUE (convolver.prepare (4096, fade, 1));
        std::vector<float> identity { 1.0f };
        const float* response[1] = { identity.data() };
        ASSERT_TRUE (convolver.loadImpulse (response, 1, 1));

        // An input of ones through a one-sample response of 1 makes the output equal to the fade
        // weight itself.
        std::vector<float> ones (4000, 1.0f);
        float* pointers[1] = { ones.data() };
        EXPECT_NO_ALLOCATION (convolver.processBlock (pointers, 4000));
        EXPECT_EQ (ones[0], 0.0f);
        for (int pos = 1; pos < 4000; ++pos)
        {
            // With a fade of 1 only pos 0 lies inside it, with weight 0, and pos 1 already has
            // weight 1; std::max keeps the divisor from becoming 0.
            const float t = pos < fade ? static_cast<float> (pos) / static_cast<float> (std::max (1, fade - 1)) : 1.0f;
            ASSERT_NEAR (ones[static_cast<std::size_t> (pos)], t * t * (3.0f - 2.0f * t), 1e-6) << pos;
        }
    }
    // The weights are symmetric about the middle of the fade.
    for (int pos = 0; pos < fadeLength; ++pos)
        ASSERT_NEAR (smoothstep (pos) + smoothstep (fadeLength - 1 - pos), 1.0f, 1e-6f);
}
