#include "dsp/chain/CabinetRunner.h"

#include "cabinets/CabIrSlot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace meridian;
using namespace meridian::dsp;

namespace
{
constexpr int block = 256;

/** A mono slot at 48 kHz holding a two-tap response. */
struct Cabinet
{
    Cabinet()
    {
        prepareCabIrSlot (slot, 48000.0, 1, block, false);
        const float ir[] { 1.0f, 0.5f };
        slot.convolver.setImpulse (ir, 2, 48000.0);
        runner.prepare ({ 48000.0, block, 1 }, true);
    }
    bool run (bool on, float value, bool missing = false, float cabMix = -1.0f)
    {
        std::fill (samples.begin(), samples.end(), value);
        float* ch[1] { samples.data() };
        return runner.process (ch, 1, block, slot, on, missing, cabMix);
    }
    CabIrSlot slot;
    CabinetRunner runner;
    std::vector<float> samples = std::vector<float> (block);
};
} // namespace

TEST (CabinetRunner, SwitchedOffItFlushesFiveSecondsAndAFewBlocksThenIdles)
{
    Cabinet cab;
    for (int b = 0; b < 40; ++b) // past the convolver's 50 ms fade-in
        cab.run (true, 0.1f);
    EXPECT_NEAR (cab.samples.back(), 0.15f, 1e-4f);
    EXPECT_FALSE (cab.runner.isIdle());

    int blocks = 0;
    while (! cab.runner.isIdle() && blocks < 2000)
        cab.run (false, 0.1f), ++blocks;
    const int flush = static_cast<int> (std::ceil (5.0 * 48000.0)) + 4097;
    EXPECT_EQ (blocks, (flush + block - 1) / block + 3); // three blocks of the switch fade first
    EXPECT_FLOAT_EQ (cab.samples.back(), 0.1f);          // off: the input passes

    cab.slot.newResponse = true; // a response landed while off: the flush starts again
    cab.run (false, 0.0f);
    EXPECT_FALSE (cab.runner.isIdle());
    EXPECT_GT (cab.runner.flushRemaining(), flush - 2 * block);
}

TEST (CabinetRunner, ANonFiniteOutputSilencesTheCabinetForItsCountdown)
{
    Cabinet cab;
    for (int b = 0; b < 40; ++b)
        cab.run (true, 0.1f);
    cab.run (true, 3.0e38f); // 1.5 x the largest float: the output overflows
    EXPECT_EQ (cab.samples.front(), 0.0f);
    EXPECT_GT (cab.runner.muteCountdown(), 48000 * 5);
    cab.run (true, 0.1f);
    for (float x : cab.samples)
        EXPECT_EQ (x, 0.0f);
}

TEST (CabinetRunner, AMissingResponseRampsToSilenceInOneBlock)
{
    Cabinet cab;
    for (int b = 0; b < 40; ++b)
        cab.run (true, 0.1f);
    EXPECT_FALSE (cab.run (true, 0.1f, true));
    for (int i = 1; i < block; ++i)
        EXPECT_LE (cab.samples[static_cast<std::size_t> (i)], cab.samples[static_cast<std::size_t> (i - 1)] + 1e-7f);
    EXPECT_TRUE (cab.run (true, 0.1f, true));
    EXPECT_EQ (cab.samples.back(), 0.0f);
    EXPECT_EQ (cab.runner.cabLevelDb.load(), -90.0f);
}

TEST (CabinetRunner, TheBassMixBlendsTheInputBackInAndGlidesToANewShare)
{
    Cabinet cab;
    for (int b = 0; b < 40; ++b)
        cab.run (true, 0.1f, false, 70.0f);
    EXPECT_NEAR (cab.samples.back(), 0.7f * 0.15f + 0.3f * 0.1f, 1e-4f);
    cab.run (true, 0.1f, false, 0.0f); // all input: 20 ms to get there
    EXPECT_GT (cab.samples.back(), 0.1f + 1e-3f);
    for (int b = 0; b < 4; ++b)
        cab.run (true, 0.1f, false, 0.0f);
    EXPECT_NEAR (cab.samples.back(), 0.1f, 1e-5f);
    for (int b = 0; b < 5; ++b)
        cab.run (true, 0.1f, false, 100.0f);
    EXPECT_NEAR (cab.samples.back(), 0.15f, 1e-4f);
    cab.run (true, 0.1f, false, -1.0f); // the guitar cabinet: no mix at all
    EXPECT_NEAR (cab.samples.back(), 0.15f, 1e-4f);
}
