/*
 * Tests which rate, block size and channel count a StageSpec accepts, once with a channel limit
 * and once without.
 */
#include "dsp/effects/plumbing/StageSpec.h"

#include <gtest/gtest.h>

#include <limits>

using namespace meridian::dsp;

namespace
{
struct SpecCase
{
    const char* name;
    StageSpec spec;
    bool usable;
};

// Both ends of the rate range are inclusive. NaN compares false with everything, so the check has
// to ask whether the rate is inside the range; asking whether it is outside would let NaN through.
const SpecCase specCases[] {
    { "lowest rate and one channel", { 1000.0, 1, 1 }, true },
    { "highest rate and the most channels", { 768000.0, 8192, 2 }, true },
    { "rate just below the range", { 999.9, 64, 2 }, false },
    { "rate just above the range", { 768000.1, 64, 2 }, false },
    { "rate not a number", { std::numeric_limits<double>::quiet_NaN(), 64, 2 }, false },
    { "no block", { 48000.0, 0, 2 }, false },
    { "no channels", { 48000.0, 64, 0 }, false },
    { "one channel too many", { 48000.0, 64, 3 }, false },
};
} // namespace

TEST (StageSpec, UsableOnlyWithinRateBlockAndChannelLimits)
{
    for (const auto& c : specCases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.spec.isUsable (1000.0, 768000.0, 2), c.usable);
    }
}

// 0 and 16 channels both pass here, yet the block size still counts: -1 is refused.
TEST (StageSpec, RunsAtIgnoresTheChannelCount)
{
    EXPECT_TRUE ((StageSpec { 48000.0, 64, 0 }).runsAt (8000.0, 768000.0));
    EXPECT_TRUE ((StageSpec { 48000.0, 64, 16 }).runsAt (8000.0, 768000.0));
    EXPECT_FALSE ((StageSpec { 7999.0, 64, 2 }).runsAt (8000.0, 768000.0));
    EXPECT_FALSE ((StageSpec { 48000.0, -1, 2 }).runsAt (8000.0, 768000.0));
}
