#include "face/console/BpmDrag.h"
#include "face/console/DelayWords.h"
#include "face/console/DriveTurns.h"

#include <gtest/gtest.h>

#include <vector>

using namespace meridian::face;

TEST (DriveTurns, PositionsAreNamedByTheClock)
{
    struct Case { double degrees; int travel; const char* name; };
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

TEST (BpmDrag, ThreePixelsMakeOneBpmWithinFortyToTwoHundredForty)
{
    BpmDrag drag;
    drag.start();
    float bpm = 120.0f;
    std::vector<int> changes;
    for (int i = 0; i < 9; ++i)
        if (const auto next = drag.move (1.0f, bpm))
        {
            changes.push_back (i);
            bpm = static_cast<float> (*next);
        }
    EXPECT_EQ (changes, (std::vector<int> { 2, 5, 8 })) << "every third 1 px delta";
    EXPECT_FLOAT_EQ (bpm, 123.0f);
    for (int i = 0; i < 6; ++i)
        if (const auto next = drag.move (-1.0f, bpm))
            bpm = static_cast<float> (*next);
    EXPECT_FLOAT_EQ (bpm, 121.0f);

    EXPECT_EQ (drag.move (3000.0f, 200.0f), 240);
    drag.start();
    EXPECT_EQ (drag.move (-3000.0f, 50.0f), 40);
    drag.start();
    EXPECT_EQ (drag.wheel (0.15f, 100.0f), 102) << "a wheel step counts its delta x 40 pixels";
    drag.start();
    EXPECT_EQ (drag.move (3.0f, 99.5f), 101) << "the tempo rounds half away from zero first";
    EXPECT_FALSE (drag.move (std::numeric_limits<float>::quiet_NaN(), 100.0f).has_value());
    EXPECT_EQ (BpmDrag::resetBpm, 120);
}

TEST (DelayWords, TheRowAndItsMenuSayTheTempo)
{
    EXPECT_EQ (DelayWords::hostTempoText (128.0), "HOST  128.0 BPM");
    EXPECT_EQ (DelayWords::hostTempoText (0.0), "HOST  (no tempo)");
    EXPECT_EQ (DelayWords::hostTempoText (-1.0), "HOST  (no tempo)");
    EXPECT_FALSE (DelayWords::isTapMode (false, 128.0)) << "a plug-in with a host tempo";
    EXPECT_EQ (DelayWords::hoverText (DelayWords::isTapMode (false, 128.0)), "HOST TEMPO");
    EXPECT_TRUE (DelayWords::isTapMode (false, 0.0));
    EXPECT_TRUE (DelayWords::isTapMode (true, 128.0));
    EXPECT_EQ (DelayWords::hoverText (true), "TAP TEMPO");
    EXPECT_EQ (DelayWords::divisionName (5.0f), "1/4");
    EXPECT_EQ (DelayWords::divisionName (99.0f), "1/16T");
    EXPECT_EQ (DelayWords::divisionName (-3.0f), "1/1");
    EXPECT_EQ (DelayWords::bpmText (119.6f), "120 BPM");
}
