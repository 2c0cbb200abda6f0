/*
 * Checks the texts that show the delay's tempo, the division names and the rule that picks tap or
 * host tempo.
 */
#include "face/console/DelayWords.h"

#include <gtest/gtest.h>

using namespace meridian::face;

TEST (DelayWords, TheRowAndItsMenuSayTheTempo)
{
    EXPECT_EQ (DelayWords::hostTempoText (128.0), "HOST  128.0 BPM");
    EXPECT_EQ (DelayWords::hostTempoText (0.0), "HOST  (no tempo)");
    EXPECT_EQ (DelayWords::hostTempoText (-1.0), "HOST  (no tempo)");
    EXPECT_FALSE (DelayWords::isTapMode (false, 128.0)) << "a plug-in with a host tempo";
    EXPECT_EQ (DelayWords::hoverText (DelayWords::isTapMode (false, 128.0)), "HOST TEMPO");
    EXPECT_TRUE (DelayWords::isTapMode (false, 0.0));
    // True as the first argument means tap even with a host tempo of 128.
    EXPECT_TRUE (DelayWords::isTapMode (true, 128.0));
    EXPECT_EQ (DelayWords::hoverText (true), "TAP TEMPO");
    // Out-of-range divisions still get a name, 99 the one at the top end and -3 the one at the
    // bottom.
    EXPECT_EQ (DelayWords::divisionName (5.0f), "1/4");
    EXPECT_EQ (DelayWords::divisionName (99.0f), "1/16T");
    EXPECT_EQ (DelayWords::divisionName (-3.0f), "1/1");
    EXPECT_EQ (DelayWords::bpmText (119.6f), "120 BPM");
}
