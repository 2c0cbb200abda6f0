/*
 * Checks how a knob angle becomes a clock-face name and how a knob value is pulled to the nearest
 * captured position. Both need the knob's full travel to place an angle: a travel of 0 gives an
 * empty name and leaves the value as it was.
 */
#include "face/console/DriveTurns.h"

#include <gtest/gtest.h>

#include <vector>

using namespace meridian::face;

TEST (DriveTurns, PositionsAreNamedByTheClock)
{
    struct Case { double degrees; int travel; const char* name; };
    // Half the travel points at 12 and 30 degrees make an hour: 240 of 300 is 90 past the middle,
    // so 3h, and 151 is 1 past it, so two minutes.
    const Case cases[] {
        { 240, 300, "-3h" }, { 60, 300, "-9h" }, { 75, 300, "-9h30" }, { 150, 300, "-12h" }, { 105, 300, "-10h30" },
        { 0, 300, "-7h" }, { 300, 300, "-5h" }, { 135, 270, "-12h" }, { 151, 300, "-12h02" }, { 150, 0, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.degrees);
        EXPECT_EQ (DriveTurns::clockName (c.degrees, c.travel), c.name);
    }

    double degrees = 0.0;
    for (const char* numeric : { "240", "7.5", "0" })
        EXPECT_TRUE (DriveTurns::degreesOf (numeric, degrees)) << numeric;
    for (const char* other : { "", "high", "-30", "1.2.3", "12 o'clock" })
        EXPECT_FALSE (DriveTurns::degreesOf (other, degrees)) << other;
}

TEST (DriveTurns, InStepsTheKnobRestsOnCapturePositions)
{
    // Over a travel of 300 these are the knob values 0, 0.5 and 1, so 0.4 lies 0.1 from the middle
    // and 0.4 from the start.
    const std::vector<double> positions { 0.0, 150.0, 300.0 };
    struct Case { const char* name; float value; bool steps; int travel; std::vector<double> positions; float snapped; };
    const Case cases[] {
        { "0.4 snaps to the middle", 0.4f, true, 300, positions, 0.5f },
        { "near the top", 0.8f, true, 300, positions, 1.0f },
        { "equally near takes the first", 0.25f, true, 300, positions, 0.0f },
        { "out of range is clamped first", 1.7f, true, 300, positions, 1.0f },
        { "smooth turning passes the value", 0.4f, false, 300, positions, 0.4f },
        { "no travel", 0.4f, true, 0, positions, 0.4f },
        { "no positions", 0.4f, true, 300, {}, 0.4f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_FLOAT_EQ (DriveTurns::snap (c.value, c.steps, c.travel, c.positions), c.snapped);
    }
}
