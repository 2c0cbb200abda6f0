/*
 * Checks that a raw value becomes a valid list index: ties round to even, so 2.5 gives 2 and 3.5
 * gives 4, and values outside the 31 names go to the nearest end.
 */
#include "resources/ChoiceLists.h"

#include <gtest/gtest.h>

using namespace meridian;

TEST (ChoiceLists, IndexRoundsToNearestEvenAndClamps)
{
    struct Case { float value; int expected; };
    const Case cases[] { { 31.0f, 30 }, { 99.0f, 30 }, { -1.0f, 0 }, { 2.5f, 2 }, { 3.5f, 4 }, { 0.49f, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (choiceIndex (c.value, factoryIrNames.size()), c.expected);
    }
    EXPECT_EQ (factoryIrNames[choiceIndex (31.0f, factoryIrNames.size())], "PULSAR BEAM");
    EXPECT_EQ (factoryIrNames[choiceIndex (-4.0f, factoryIrNames.size())], "COOKIE MONSTER");
}
