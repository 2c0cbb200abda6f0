/*
 * Checks that a channel array is accepted when the pointers within the given count are all set.
 */
#include "dsp/effects/plumbing/ChannelPointers.h"

#include <gtest/gtest.h>

using namespace meridian::dsp;

TEST (ChannelPointers, EveryCountedChannelNeedsItsPointer)
{
    float left[4] {}, right[4] {};
    float* both[] { left, right };
    float* secondMissing[] { left, nullptr };

    EXPECT_TRUE (hasChannelPointers (both, 2));
    EXPECT_TRUE (hasChannelPointers (secondMissing, 1)); // only the counted channels matter
    EXPECT_FALSE (hasChannelPointers (secondMissing, 2));
    // With a count of zero the array is not needed, so even a null array passes.
    EXPECT_TRUE (hasChannelPointers (nullptr, 0));
    EXPECT_FALSE (hasChannelPointers (nullptr, 1));
}
