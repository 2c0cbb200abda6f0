/*
 * Checks how pixels dragged or wheeled turn into whole tempo steps, with the remainder carried
 * between moves until a new start.
 */
#include "face/console/BpmDrag.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace meridian::face;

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
    // Six pixels back make two steps down, 123 to 121.
    for (int i = 0; i < 6; ++i)
        if (const auto next = drag.move (-1.0f, bpm))
            bpm = static_cast<float> (*next);
    EXPECT_FLOAT_EQ (bpm, 121.0f);

    // 3000 pixels would add 1000, so the result stops at the upper limit.
    EXPECT_EQ (drag.move (3000.0f, 200.0f), 240);
    drag.start();
    EXPECT_EQ (drag.move (-3000.0f, 50.0f), 40);
    drag.start();
    // 0.15 x 40 = 6 pixels, so two steps.
    EXPECT_EQ (drag.wheel (0.15f, 100.0f), 102) << "a wheel step counts its delta x 40 pixels";
    drag.start();
    // 99.5 rounds to 100 and three pixels add one.
    EXPECT_EQ (drag.move (3.0f, 99.5f), 101) << "the tempo rounds half away from zero first";
    EXPECT_FALSE (drag.move (std::numeric_limits<float>::quiet_NaN(), 100.0f).has_value());
    EXPECT_EQ (BpmDrag::resetBpm, 120);
}
