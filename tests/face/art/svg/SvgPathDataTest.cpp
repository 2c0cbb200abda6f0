#include "face/art/svg/SvgPathData.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using meridian::face::SvgPathData;

TEST (SvgPathData, ExtentFollowsTheFrameworksWalkOfEveryCommand)
{
    constexpr double unchecked = -1.0;
    struct Case { const char* data; double reach, length; };
    const Case cases[] = {
        { "", 0.0, 0.0 },
        { "  \n", 0.0, 0.0 },
        { "M1 2 l3 4", 6.0, 5.0 },
        { "M1,2L-7,3", 7.0, unchecked },
        { "m10 0 20 0 30 0", 60.0, 50.0 },        // pairs after a move are lines, relative like it
        { "M0 0h3v4z", 4.0, 12.0 },               // the close is a segment too
        { "M0 0h5v-9H2V1z", 9.0, unchecked },
        { "M0 0c1 2 3 4 5 6s7 8 9 10", 16.0, unchecked }, // s reflects the last control point: (5,6)+(2,2)
        { "M0 0q10 0 10 10t0 10", 20.0, 30.0 },   // control polygons: 10 + 10, then 10 + 0
        { "M0 0Q10 0 10 10T10 20T10 30", 30.0, unchecked },
        { "M.5.5-.5-1e1", 10.0, unchecked },      // numbers run together as the grammar allows
        { "M0 0 A1 1 0 0 1 10 0", 20.0, 10.0 + 2.0 * 3.14159265358979 * 5.0 }, // radius grown to 5 to join the points
        { "M0 0a5 5 0 1010 0", 20.0, unchecked }, // flags written together
        { "M3 3 A0 0 0 0 1 3 3", 3.0, 0.0 },      // zero radius, same point: the arc is skipped
        { "M0 0z l2 2", 2.0, unchecked },         // after a close the pen is back at the start
    };
    for (const auto& c : cases)
    {
        const auto extent = SvgPathData::extent (c.data);
        ASSERT_TRUE (extent.has_value()) << c.data;
        EXPECT_NEAR (extent->reach, c.reach, 1.0e-3) << c.data;
        if (c.length != unchecked)
        {
            EXPECT_NEAR (extent->length, c.length, 1.0e-3) << c.data;
        }
    }
}

TEST (SvgPathData, MalformedDataIsRefused)
{
    for (const char* data : {
             "v",                        // the reader steps past the end of this one
             "M0 0 h",
             "M0 0 v ,",
             "M0 0 L10",                 // half a pair
             "M0 0 C1 2 3 4",            // two of three points
             "M0 0 A5 5 0 2 0 10 10",    // a flag must be 0 or 1
             "M0 0 A5 5 0 0",
             "M0 0 A0 5 0 0 1 10 10",    // zero radius between two points: NaN in the framework
             "10 10",                    // numbers without a command
             "M0 0 x",
             "M0 0 L1e 2",
             "M0 0 L.",
             "M0 0 L1e7 0",              // beyond the number bound
             "M0 0 L-1e17 0",
             "M0 0 L1e999 0",
             "M0 0z 5 5",
         })
        EXPECT_FALSE (SvgPathData::extent (data).has_value()) << data;
}

TEST (SvgPathData, ReachCountsWhatRelativeCommandsAndReflectionsBuildUp)
{
    // Each number is small, the place they add up to is not.
    std::string steps = "M0 0";
    for (int i = 0; i < 3000; ++i)
        steps += "h999999";
    EXPECT_GT (SvgPathData::extent (steps)->reach, 2.9e9);

    // Smooth quadratics reflect the previous reflection: the control point runs away.
    std::string smooth = "M0 0Q0 0 1000 0";
    for (int i = 0; i < 2000; ++i)
        smooth += i % 2 == 0 ? "T-1000 0" : "T1000 0";
    EXPECT_GT (SvgPathData::extent (smooth)->reach, 1.0e6);

    // A tiny radius next to a large one is grown into a huge ellipse.
    EXPECT_GT (SvgPathData::extent ("M0 0A0.000001 1000 0 0 1 1000 0")->reach, 1.0e11);
}
} // namespace
