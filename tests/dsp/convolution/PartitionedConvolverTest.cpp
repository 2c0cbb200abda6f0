/*
 * Checks the convolver's partition layout, its refusals and its output against a direct
 * convolution sum, over short and very long responses and many block sizes. The usual path is
 * prepare, loadResponse, settle and runBlocks, and then a comparison of the output with the
 * reference. Most convolvers are prepared with a fade of one sample and settled before the signal
 * starts, so that the response under test is heard alone from the first output on. The expected
 * partition counts follow from the layout that the first test pins down.
 */
#include "dsp/convolution/PartitionedConvolver.h"

#include "tests/support/ConvTestRig.h"
#include "tests/support/ConvReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using meridian::dsp::PartitionedConvolver;
using namespace vesper::test;

namespace
{
// The sizes 7 and 1000 and the mixed row put block ends at changing places inside the 128-sample
// partitions, while 64 divides them evenly.
const std::vector<std::vector<int>> blockPatterns { { 1 }, { 7 }, { 64 }, { 1000 }, { 3, 64, 511, 1, 2048, 13, 1000, 128 } };

std::string patternName (const std::vector<int>& pattern)
{
    return pattern.size() == 1 ? std::to_string (pattern.front()) : "mixed";
}

// Channel 0 gives the length for both paths, so the channels must be equally long and there must
// be at least one.
bool loadResponse (PartitionedConvolver& convolver, const ChannelData& response)
{
    const float* pointers[2] = { response[0].data(), response.size() > 1 ? response[1].data() : nullptr };
    return convolver.loadImpulse (pointers, static_cast<int> (response.size()), static_cast<int> (response[0].size()));
}
} // namespace

TEST (PartitionedConvolver, StageLayoutFollowsTheLongestResponse)
{
    struct Case { int maxLength; int channels; int stages; int lastCount; int deferred; };
    // The first 128 samples need no stage. Four stages of one partition each reach 2048, and the
    // fifth takes whatever is left in partitions of 2048: 4097 samples need two, and 240000 need
    // (240000 - 2048) / 2048 = 116.2, so 117. Up to 64 partitions leave no stage deferred; 65 make
    // the last stage the deferred one.
    const Case cases[] = {
        { 0, 1, 0, 0, -1 },     { 128, 1, 0, 0, -1 },    { 129, 1, 1, 1, -1 },    { 2048, 1, 4, 1, -1 },
        { 4096, 1, 5, 1, -1 },  { 4097, 1, 5, 2, -1 },   { 4800, 2, 5, 2, -1 },   { 240000, 1, 5, 117, 4 },
        { 240000, 2, 5, 117, 4 }, { 133120, 1, 5, 64, -1 }, { 135168, 1, 5, 65, 4 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.maxLength);
        PartitionedConvolver convolver;
        ASSERT_TRUE (convolver.prepare (c.maxLength, 1, c.channels));
        EXPECT_EQ (convolver.stageCount(), c.stages);
        // With no stages the index below would be -1.
        if (c.stages > 0)
        {
            EXPECT_EQ (convolver.stageLayout (c.stages - 1).partCount, c.lastCount);
        }
        EXPECT_EQ (convolver.deferredStageIndex(), c.deferred);
        for (int s = 0; s < c.stages; ++s)
        {
            EXPECT_EQ (convolver.stageLayout (s).partSize, 128 << s);
            // The offset equals the partition size, so a stage with one partition ends where the
            // next begins: stage 0 covers 128 to 255 and stage 1 covers 256 to 511.
            EXPECT_EQ (convolver.stageLayout (s).offset, 128 << s);
            // The transform is twice the partition size, which leaves room for a partition of
            // input convolved with a partition of response without wrap-around.
            EXPECT_EQ (convolver.stageLayout (s).fftSize, 256 << s);
        }
    }
}

TEST (PartitionedConvolver, RefusesSizesAndChannelCountsAndThenStaysSilent)
{
    PartitionedConvolver convolver;
    // Starts from a successful preparation, so the first refusal below must also take back a ready
    // state.
    EXPECT_TRUE (convolver.prepare (PartitionedConvolver::maxIrLength, 2400, 1));
    EXPECT_TRUE (convolver.ready());

    // 16777217 is 2 to the power 24 plus one; the other two rows have a valid length and a channel
    // count outside 1 and 2.
    for (const auto& [length, channels] : { std::pair { 16777217, 1 }, std::pair { 1000, 0 }, std::pair { 1000, 3 } })
    {
        EXPECT_FALSE (convolver.prepare (length, 2400, channels));
        EXPECT_FALSE (convolver.ready());
        const float one = 1.0f;
        const float* response[1] = { &one };
        EXPECT_FALSE (convolver.loadImpulse (response, 1, 1));

        // Filled with 0.5 so that a call that left the buffer untouched would fail the check for
        // zeros.
        std::vector<float> block (64, 0.5f);
        float* pointers[2] = { block.data(), nullptr };
        EXPECT_NO_ALLOCATION (convolver.processBlock (pointers, 64));
        for (const float v : block)
            EXPECT_EQ (v, 0.0f);
    }
}

// The whole length range, mono and stereo, every block pattern, against the plain
// direct-form sum in double: error within 1e-5 of the output's peak.
TEST (PartitionedConvolver, MatchesDirectConvolution)
{
    for (const int channels : { 1, 2 })
    {
        // 127, 128 and 129 lie around the end of the part that needs no stage, 4095 just fills the
        // fifth stage's first partition but for one sample, and the two long ones need many
        // partitions of 2048.
        for (const int length : { 1, 127, 128, 129, 4095, 100000, 144000 })
        {
            ChannelData response, signal;
            // The signal outlasts the response by at least 3000 samples, so the last response
            // samples also reach the output.
            const std::size_t signalLength = static_cast<std::size_t> (std::max (6000, length + 3000));
            for (int c = 0; c < channels; ++c)
            {
                response.push_back (convNoise (static_cast<std::size_t> (length), 100u + static_cast<unsigned> (length + c)));
                signal.push_back (convNoise (signalLength, 200u + static_cast<unsigned> (c)));
            }

            // The reference at every output for short responses, at a spread of positions
            // (all the early ones, a comb, the last ones) for long ones.
            std::vector<std::size_t> positions;
            // 41 shares no factor with the power-of-two partition sizes, so over a long signal the
            // comb falls on changing offsets inside a partition instead of repeating one.
            for (std::size_t t = 0; t < signalLength; ++t)
                if (length <= 4096 || t < 2500 || t % 41 == 0 || t + 300 >= signalLength)
                    positions.push_back (t);
            std::vector<std::vector<double>> expected (static_cast<std::size_t> (channels));
            double peak = 0.0;
            for (int c = 0; c < channels; ++c)
                for (const auto t : positions)
                {
                    expected[static_cast<std::size_t> (c)].push_back (directConvolutionAt (signal[static_cast<std::size_t> (c)], response[static_cast<std::size_t> (c)], t));
                    peak = std::max (peak, std::abs (expected[static_cast<std::size_t> (c)].back()));
                }

            for (const auto& pattern : blockPatterns)
            {
                // The same response also runs in a convolver prepared for 240000 samples, where
                // the partitions beyond its end must add nothing.
                for (const int preparedLength : { length, 240000 })
                {
                    // At the larger size only the 64-sample and the mixed pattern run; the
                    // response's own length gets all five.
                    if (preparedLength == 240000 && pattern.size() == 1 && pattern.front() != 64)
                        continue;
                    SCOPED_TRACE (testing::Message() << channels << " ch, length " << length << ", prepared " << preparedLength
                                                     << ", blocks " << patternName (pattern));
                    PartitionedConvolver convolver;
                    ASSERT_TRUE (convolver.prepare (preparedLength, 1, channels));
                    ASSERT_TRUE (loadResponse (convolver, response));
                    // Even a fade of one sample gives its first output the weight 0, so without
                    // settling the first sample compared would be wrong.
                    settle (convolver);

                    int allocatingCalls = 0;
                    const auto out = runBlocks (convolver, signal, pattern, allocatingCalls);
                    EXPECT_EQ (allocatingCalls, 0);

                    double worst = 0.0;
                    for (int c = 0; c < channels; ++c)
                        for (std::size_t i = 0; i < positions.size(); ++i)
                            worst = std::max (worst, std::abs (static_cast<double> (out[static_cast<std::size_t> (c)][positions[i]]) - expected[static_cast<std::size_t> (c)][i]));
                    // The peak is taken over both channels, so a quiet channel is held to the same
                    // absolute error as a loud one.
                    EXPECT_LE (worst, 1e-5 * peak);
                }
            }
        }
    }
}

TEST (PartitionedConvolver, ImpulseResponseGivesTheInputWithItsDelayAndNoLatency)
{
    // The delays put the single 1 at the very start, at the first sample of the stages that begin
    // at 128, 256 and 2048, and at 10000, in the fourth partition of the last stage.
    for (const int delay : { 0, 128, 256, 2048, 10000 })
    {
        SCOPED_TRACE (delay);
        PartitionedConvolver convolver;
        ASSERT_TRUE (convolver.prepare (16384, 1, 2));
        // One channel only, so the stereo convolver has to use it for both of its channels.
        ChannelData response (1, std::vector<float> (static_cast<std::size_t> (delay) + 1, 0.0f));
        response[0].back() = 1.0f;
        ASSERT_TRUE (loadResponse (convolver, response));
        settle (convolver);

        const ChannelData signal { convNoise (20000, 1), convNoise (20000, 2) };
        int allocatingCalls = 0;
        const auto out = runBlocks (convolver, signal, { 64 }, allocatingCalls);
        for (std::size_t c = 0; c < 2; ++c)
            for (std::size_t t = 0; t < signal[0].size(); ++t)
            {
                // Until the delay has passed the output must be silent; after that the signal
                // appears exactly that many samples late, with no latency added.
                const float expected = t >= static_cast<std::size_t> (delay) ? signal[c][t - static_cast<std::size_t> (delay)] : 0.0f;
                if (delay == 0)
                    ASSERT_EQ (out[c][t], expected) << t; // the stages add exact zeros
                else
                    ASSERT_NEAR (out[c][t], expected, 1e-5) << t;
            }
    }
}

TEST (PartitionedConvolver, OneResponseFiltersBothChannelsAndExtraPathsAreIgnored)
{
    const auto h = convNoise (3000, 9);
    const ChannelData signal { convNoise (8000, 1), convNoise (8000, 2) };

    PartitionedConvolver stereo;
    ASSERT_TRUE (stereo.prepare (4096, 1, 2));
    ASSERT_TRUE (loadResponse (stereo, { h }));
    settle (stereo);
    int allocatingCalls = 0;
    const auto both = runBlocks (stereo, signal, { 100 }, allocatingCalls);

    PartitionedConvolver mono;
    ASSERT_TRUE (mono.prepare (4096, 1, 1));
    // The second path is different noise, so using it in the mono convolver would change the
    // result.
    ASSERT_TRUE (loadResponse (mono, { h, convNoise (3000, 10) }));
    settle (mono);
    for (std::size_t c = 0; c < 2; ++c)
    {
        const auto one = runBlocks (mono, { signal[c] }, { 100 }, allocatingCalls);
        // Prepares again so that the second channel does not meet the history of the first; the
        // response then has to be loaded anew.
        ASSERT_TRUE (mono.prepare (4096, 1, 1));
        ASSERT_TRUE (loadResponse (mono, { h }));
        settle (mono);
        // Compared exactly, not within a tolerance: a channel has to go through the same
        // arithmetic in stereo as on its own.
        EXPECT_EQ (one[0], both[c]);
    }
}

TEST (PartitionedConvolver, SpreadsOnlyLongEnoughResponses)
{
    struct Case { int channels; int length; int spread; };
    // Partitions times paths explain the rows: 70 and 2 * 33 = 66 spread, while 23 and 2 * 32 = 64
    // do not. Where spreading happens, the count is one less than the partitions per path.
    const Case cases[] = {
        { 1, 144000, 69 }, { 1, 48000, 0 },                      // 70 and 23 partitions of the last stage
        { 2, 2048 + 33 * 2048, 32 }, { 2, 2048 + 32 * 2048, 0 }, // 33 and 32 partitions, two paths
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.length);
        PartitionedConvolver convolver;
        ASSERT_TRUE (convolver.prepare (240000, 1, c.channels));
        ChannelData response (static_cast<std::size_t> (c.channels), convNoise (static_cast<std::size_t> (c.length), 4));
        ASSERT_TRUE (loadResponse (convolver, response));
        settle (convolver);
        EXPECT_EQ (convolver.spreadPartitions(), c.spread);
    }
}

TEST (PartitionedConvolver, OutputDoesNotDependOnHowTheInputIsSplit)
{
    for (const int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels);
        ChannelData response, signal;
        for (int c = 0; c < channels; ++c)
        {
            // 144000 samples are long enough to spread, so the comparison includes work that is
            // divided over time.
            response.push_back (convNoise (144000, 20u + static_cast<unsigned> (c)));
            signal.push_back (convNoise (30000, 30u + static_cast<unsigned> (c)));
        }
        std::vector<ChannelData> outputs;
        // From one sample per call to 10000, which spans several partitions of 2048 in a single
        // call.
        for (const std::vector<int>& pattern : { std::vector<int> { 1 }, { 7 }, { 128 }, { 4096 }, { 10000 } })
        {
            PartitionedConvolver convolver;
            ASSERT_TRUE (convolver.prepare (240000, 1, channels));
            ASSERT_TRUE (loadResponse (convolver, response));
            settle (convolver);
            int allocatingCalls = 0;
            outputs.push_back (runBlocks (convolver, signal, pattern, allocatingCalls));
            EXPECT_EQ (allocatingCalls, 0);
        }
        // Exact equality with the one-sample run: the order of the floating-point additions must
        // not depend on the block size, since another order could round differently.
        for (std::size_t i = 1; i < outputs.size(); ++i)
            EXPECT_EQ (outputs[i], outputs[0]) << i;
    }
}

TEST (PartitionedConvolver, AcceptsTheLongestResponse)
{
    PartitionedConvolver convolver;
    ASSERT_TRUE (convolver.prepare (PartitionedConvolver::maxIrLength, 1, 1));
    std::vector<float> response (static_cast<std::size_t> (PartitionedConvolver::maxIrLength), 0.0f);
    response[0] = 0.5f;
    response[5000] = -0.25f;
    // With 12000 input samples this last 1 lies far beyond the output that is checked. It makes
    // the response use its full length, while the samples at 0 and 5000 are what is heard.
    response.back() = 1.0f;
    const float* pointers[1] = { response.data() };
    ASSERT_TRUE (convolver.loadImpulse (pointers, 1, static_cast<int> (response.size())));
    settle (convolver);
    // After the first 2048 samples the response fills 8191 partitions of 2048, and one of them is
    // not spread.
    EXPECT_EQ (convolver.spreadPartitions(), 8190);

    const ChannelData signal { convNoise (12000, 5) };
    int allocatingCalls = 0;
    const auto out = runBlocks (convolver, signal, { 256 }, allocatingCalls);
    EXPECT_EQ (allocatingCalls, 0);
    for (std::size_t t = 0; t < signal[0].size(); ++t)
        ASSERT_NEAR (out[0][t], directConvolutionAt (signal[0], response, t), 1e-5) << t;
}

TEST (PartitionedConvolver, CutsResponsesAtItsCoverageAndLoadsEmptyOnesAsSilence)
{
    struct Case { int prepared; int coverage; };
    // Coverage is the prepared length rounded up to whole partitions: 100 becomes 128, and 5000
    // becomes 2048 + 2 * 2048 = 6144.
    for (const auto& c : { Case { 100, 128 }, Case { 128, 128 }, Case { 4096, 4096 }, Case { 5000, 6144 } })
    {
        SCOPED_TRACE (c.prepared);
        // The 700 samples past the coverage are noise as loud as the rest, so keeping any of them
        // would show against the reference, which uses the cut copy.
        const auto response = convNoise (static_cast<std::size_t> (c.coverage) + 700, 41);
        const std::vector<float> kept (response.begin(), response.begin() + c.coverage);
        // The signal runs 2000 samples past the coverage, so response samples beyond the cut would
        // have time to reach the output.
        const ChannelData signal { convNoise (static_cast<std::size_t> (c.coverage) + 2000, 42) };

        PartitionedConvolver convolver;
        ASSERT_TRUE (convolver.prepare (c.prepared, 1, 1));
        ASSERT_TRUE (loadResponse (convolver, { response }));
        settle (convolver);
        int allocatingCalls = 0;
        const auto out = runBlocks (convolver, signal, { 64 }, allocatingCalls);
        double worst = 0.0;
        for (std::size_t t = 0; t < signal[0].size(); ++t)
            worst = std::max (worst, std::abs (out[0][t] - directConvolutionAt (signal[0], kept, t)));
        EXPECT_LT (worst, 1e-4);

        // A response of no samples fades the output to silence.
        const float* none[1] = { response.data() };
        // A length of 0 counts as a successful load that replaces the response, not as a refusal
        // that would leave the old one playing.
        ASSERT_TRUE (convolver.loadImpulse (none, 1, 0));
        settle (convolver);
        // The input is still noise, so exact zeros show that neither the old response nor its tail
        // is left.
        const auto silent = runBlocks (convolver, signal, { 64 }, allocatingCalls);
        for (const float v : silent[0])
            ASSERT_EQ (v, 0.0f);
    }
}
