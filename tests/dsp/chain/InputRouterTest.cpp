#include "dsp/chain/InputRouter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace meridian::dsp;

TEST (InputRouter, MapsMaskBitsToBufferChannels)
{
    inputRouter router;
    router.prepare ({ 48000.0, 64, 2 }, 0b101);
    EXPECT_EQ (router.channelOf (0), 0);
    EXPECT_EQ (router.channelOf (1), -1);
    EXPECT_EQ (router.channelOf (2), 1);
}

TEST (InputRouter, GlidesFromOneInputToBothOver20MsThenSnaps)
{
    inputRouter router;
    router.routing = inputRouter::routingWord (0, 0, inputRouter::noInput);
    router.prepare ({ 48000.0, 64, 2 }, 0b11);
    std::vector<float> left (64, 1.0f), right (64, 0.0f), out (64);
    const float* in[2] { left.data(), right.data() };
    float* o[1] { out.data() };

    router.routing = inputRouter::routingWord (inputRouter::modeBoth, 0, 1);
    float previous = 1.0f;
    for (int block = 0; block < 16; ++block) // 1024 samples, past the 960 of the glide
    {
        router.route (in, 2, o, 1, 64);
        for (float y : out)
        {
            EXPECT_LE (std::abs (y - previous), router.glideStepSize() + 1e-7f);
            previous = y;
        }
    }
    EXPECT_FLOAT_EQ (out.back(), 0.5f);
    EXPECT_EQ (router.glideRemaining(), 0);
    EXPECT_EQ (router.gain (0, 0), router.target (0, 0));
    EXPECT_EQ (router.gain (0, 1), 0.5f);
}

TEST (InputRouter, AMissingInputStillGlidesAndFurtherOutputsCopyTheThird)
{
    inputRouter router;
    router.routing = inputRouter::routingWord (0, 0, inputRouter::noInput);
    router.prepare ({ 48000.0, 64, 2 }, 0b11);
    std::vector<float> left (480, 0.25f), a (480), b (480), c (480), d (480);
    const float* in[2] { left.data(), nullptr };
    float* outs[4] { a.data(), b.data(), c.data(), d.data() };

    router.routing = inputRouter::routingWord (0, 1, inputRouter::noInput); // the second input, absent
    router.route (in, 2, outs, 4, 480);
    EXPECT_FLOAT_EQ (router.gain (0, 1), 0.5f); // half-way after 10 ms though it carried nothing
    EXPECT_LT (a.back(), 0.25f * 0.51f);
    EXPECT_EQ (c, d); // outputs 3 and up carry output 2
}

TEST (InputRouter, PeaksOnlyRise)
{
    inputRouter router;
    router.prepare ({ 48000.0, 64, 2 }, 0b1);
    std::vector<float> loud (32, 0.0f), quiet (32, 0.1f), out (32);
    loud[7] = -0.8f;
    const float* in[1] { loud.data() };
    float* o[1] { out.data() };
    router.route (in, 1, o, 1, 32);
    EXPECT_FLOAT_EQ (router.peaks[0].load(), 0.8f);
    in[0] = quiet.data();
    router.route (in, 1, o, 1, 32);
    EXPECT_FLOAT_EQ (router.peaks[0].load(), 0.8f);
}

TEST (InputRouter, AHighInputGlidesOutWhileALowOneGlidesIn)
{
    // Input 40 (the highest of the mask) to input 0: the old weight must keep stepping down while
    // the new one, lower in the table, steps up.
    inputRouter router;
    router.routing = inputRouter::routingWord (0, 40, inputRouter::noInput);
    router.prepare ({ 48000.0, 64, 2 }, (std::uint64_t { 1 } << 40) | 1);
    std::vector<float> low (480, 0.0f), high (480, 1.0f), out (480);
    const float* in[2] { low.data(), high.data() };
    float* o[1] { out.data() };
    router.route (in, 2, o, 1, 480);
    EXPECT_FLOAT_EQ (out.back(), 1.0f);

    router.routing = inputRouter::routingWord (0, 0, inputRouter::noInput);
    router.route (in, 2, o, 1, 480);
    EXPECT_NEAR (router.gain (0, 40), 0.5f, 1e-4f);
    EXPECT_NEAR (router.gain (0, 0), 0.5f, 1e-4f);
    EXPECT_NEAR (out.back(), 0.5f, 2e-3f);
    for (int block = 0; block < 2; ++block)
        router.route (in, 2, o, 1, 480);
    EXPECT_EQ (out.back(), 0.0f);
    EXPECT_EQ (router.gain (0, 40), 0.0f);
}
