#include "dsp/chain/StageClock.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace meridian::dsp;

namespace
{
// Work the optimiser keeps: about a millisecond on a desktop core.
double busy (int rounds)
{
    volatile double x = 1.0;
    for (int i = 0; i < rounds; ++i)
        x = std::sqrt (x + 1.0);
    return x;
}
} // namespace

TEST (StageClock, CountsBecomeNanosecondsOfTheCallsOwnSpan)
{
    StageClock clock;
    clock.start();
    const auto gateFrom = StageClock::now();
    busy (200000);
    const auto outputFrom = clock.add (slotGate, gateFrom);
    const auto limiterFrom = StageClock::now();
    busy (100000);
    (void) clock.add (slotLimiter, limiterFrom);
    clock.finish (outputFrom);

    const double total = clock.get (slotTotal);
    const double gate = clock.get (slotGate), limiter = clock.get (slotLimiter), output = clock.get (slotOutput);
    ASSERT_GT (total, 0.0);
    // Nearly all of the call is in the two stages; the output slot leaves the limiter out.
    EXPECT_GT (gate + limiter, 0.5 * total);
    EXPECT_LE (gate + limiter + output, total * 1.001);
    EXPECT_LT (output, limiter);
    EXPECT_EQ (clock.get (slotReverb), 0.0);
    ASSERT_EQ (clock.ranSlots(), 2);
    EXPECT_EQ (clock.ranSlot (0), slotGate);
    EXPECT_EQ (clock.ranSlot (1), slotLimiter);

    // The next call starts from zero.
    clock.start();
    clock.finish (StageClock::now());
    EXPECT_EQ (clock.get (slotGate), 0.0);
    EXPECT_EQ (clock.ranSlots(), 0);
}

TEST (StageClock, AReadingThatWentBackCountsNothing)
{
    StageClock clock;
    clock.start();
    const auto ahead = StageClock::now() + (StageClock::Ticks { 1 } << 40);
    (void) clock.add (slotDelay, ahead);
    clock.finish (ahead);
    EXPECT_EQ (clock.get (slotDelay), 0.0);
    EXPECT_EQ (clock.get (slotOutput), 0.0);
    EXPECT_TRUE (std::isfinite (clock.get (slotTotal)));
}
