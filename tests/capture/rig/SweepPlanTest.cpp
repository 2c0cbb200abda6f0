/*
 * Checks which captures planSweep picks for a gain value and how sweepBlend turns a position
 * between two neighbours into a mix. One small capture set serves both planning tests, so the
 * expected numbers are places in its file list. A plan carries two kinds of index: those in "at"
 * count the sorted points, those in "files" count the set's files.
 */
#include "capture/rig/SweepPlan.h"

#include <gtest/gtest.h>

namespace
{
namespace device = meridian::device;
using namespace quillmark::rigplayer;

device::CaptureFile capture (CaptureSettings settings)
{
    device::CaptureFile f;
    f.file = "c.nam";
    f.settings = std::move (settings);
    return f;
}

device::CaptureSet gainSet()
{
    device::CaptureSet set;
    device::Control gain, mode;
    gain.name = "gain";
    gain.role = device::roleGain;
    mode.name = "mode";
    set.controls = { gain, mode };
    set.files = { capture ({ { "gain", "10" }, { "mode", "a" } }), capture ({ { "gain", "5" }, { "mode", "a" } }),
                  capture ({ { "gain", "05" }, { "mode", "a" } }), capture ({ { "gain", " 0 " }, { "mode", "a" } }),
                  capture ({ { "gain", "7" }, { "mode", "b" } }),  capture ({ { "gain", "7.5" }, { "mode", "a" } }),
                  capture ({ { "gain", "high" }, { "mode", "a" } }) };
    return set;
}

TEST (SweepPlan, BracketsTheValueAmongMatchingCaptures)
{
    const auto set = gainSet();
    const CaptureSettings settings { { "mode", "a" } };
    // Gain 2.5 lies half way between the points 0 and 5, hence blend 0.5. Points are sorted by
    // gain, so point 0 is file 3 (" 0 ", read despite its spaces) and point 1 is file 1.
    const auto plan = planSweep (set, settings, "gain", 2.5, 0.5, 1.0, 0.05);
    ASSERT_EQ (plan.points.size(), 3u) << "05 repeats 5; mode b, 7.5 and high are no points";
    EXPECT_EQ (plan.points[0].file, 3u);
    EXPECT_EQ (plan.points[1].file, 1u);
    EXPECT_EQ (plan.at.lower, 0);
    EXPECT_EQ (plan.at.upper, 1);
    EXPECT_DOUBLE_EQ (plan.at.blend, 0.5);
    EXPECT_EQ (plan.files.lower, 3);
    EXPECT_EQ (plan.files.upper, 1);

    // Width 0 makes a hard switch at the pivot 0.5: 2.4 / 5 = 0.48 stays on the lower capture,
    // while 2.5 / 5 = 0.5 already counts as the upper one.
    EXPECT_EQ (planSweep (set, settings, "gain", 2.4, 0.5, 0.0, 0.05).at.blend, 0.0);
    EXPECT_EQ (planSweep (set, settings, "gain", 2.5, 0.5, 0.0, 0.05).at.blend, 1.0);

    // Past the last point both ends name it, and the excess becomes dB: (12 - 10) x 0.05 = 0.1.
    const auto above = planSweep (set, settings, "gain", 12.0, 0.5, 1.0, 0.05);
    EXPECT_EQ (above.at.lower, 2);
    EXPECT_EQ (above.at.upper, 2);
    EXPECT_NEAR (above.at.overshootDb, 0.1, 1e-12);
    EXPECT_EQ (above.files.lower, 0);
    EXPECT_NEAR (planSweep (set, settings, "gain", -1.0, 0.5, 1.0, 0.05).at.overshootDb, -0.05, 1e-12);
    EXPECT_EQ (planSweep (set, settings, "gain", 0.0, 0.5, 1.0, 0.05).at.overshootDb, 0.0);

    const auto other = planSweep (set, { { "mode", "b" } }, "gain", 3.0, 0.5, 1.0, 0.05);
    ASSERT_EQ (other.points.size(), 1u) << "a switch change changes the points";
    EXPECT_EQ (other.files.lower, 4);

    const auto nothing = planSweep (set, { { "mode", "c" } }, "gain", 3.0, 0.5, 1.0, 0.05);
    EXPECT_EQ (nothing.files.lower, -1);
    EXPECT_EQ (nothing.files.upper, -1);
}

TEST (SweepPlan, WithoutAGainControlTheExactCaptureIsChosen)
{
    const auto set = gainSet();
    const auto exact = planSweep (set, { { "gain", "5" }, { "mode", "a" } }, "", 3.0, 0.5, 1.0, 0.05);
    EXPECT_EQ (exact.files.lower, 1);
    EXPECT_EQ (exact.files.upper, 1);
    EXPECT_TRUE (exact.points.empty());
    EXPECT_EQ (planSweep (set, { { "gain", "4" } }, "", 3.0, 0.5, 1.0, 0.05).files.lower, -1);
}

TEST (SweepPlan, CrossfadeLaw)
{
    // The expected values fit (position - pivot) / width + 0.5, held to 0..1: (0.3 - 0.5) / 0.5 +
    // 0.5 = 0.1.
    EXPECT_NEAR (sweepBlend (0.3, 0.5, 0.5), 0.1, 1e-12);
    EXPECT_EQ (sweepBlend (0.2, 0.5, 0.5), 0.0);
    EXPECT_EQ (sweepBlend (0.8, 0.5, 0.5), 1.0);
    EXPECT_DOUBLE_EQ (sweepBlend (0.37, 0.5, 1.0), 0.37);
    EXPECT_EQ (sweepBlend (0.001, -3.0, 0.0), 0.0) << "pivot clamped to 0.01";
    EXPECT_EQ (sweepBlend (0.02, -3.0, 0.0), 1.0);
}
} // namespace
