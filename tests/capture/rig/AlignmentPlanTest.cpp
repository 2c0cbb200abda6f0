#include "capture/devices/PackRecords.h"
#include "capture/rig/AlignmentPlan.h"
#include "capture/rig/RigPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace
{
using meridian::device::CaptureFile;
using meridian::device::CaptureSet;
using meridian::device::StoredCleanMatch;
using quillmark::rigplayer::AlignmentPlan;
using quillmark::rigplayer::buildAlignmentPlan;
using quillmark::rigplayer::noteAlignmentPlan;
using quillmark::rigplayer::RigPlayer;

CaptureFile file (const char* name, std::optional<int> lag, std::optional<int> inputLag, std::optional<int> polarity = {})
{
    CaptureFile f;
    f.file = name;
    f.lagSamples = lag;
    f.inputLagSamples = inputLag;
    f.polarity = polarity;
    return f;
}

TEST (AlignmentPlan, LagTableFromStoredOrInputLags)
{
    CaptureSet partial;
    partial.files = { file ("", 99, 99), file ("lo.nam", 5, 120), file ("hi.nam", {}, 150), file ("mid.nam", 7, 100) };
    const auto fromInput = buildAlignmentPlan (partial);
    EXPECT_TRUE (fromInput.lagsFromInputLags);
    EXPECT_EQ (fromInput.reference, "lo.nam");
    EXPECT_EQ (fromInput.lagSamples, (std::map<std::string, int> { { "hi.nam", 30 }, { "lo.nam", 0 }, { "mid.nam", -20 } }));
    EXPECT_EQ (fromInput.inputLagSamples.size(), 3u);

    CaptureSet both;
    both.files = { file ("a", 5, 120), file ("b", 9, 150, -1), file ("a", 6, 121) };
    const auto stored = buildAlignmentPlan (both);
    EXPECT_FALSE (stored.lagsFromInputLags);
    EXPECT_EQ (stored.lagSamples, (std::map<std::string, int> { { "a", 6 }, { "b", 9 } })) << "later duplicate wins";
    EXPECT_EQ (stored.inputLagSamples.at ("a"), 121);
    EXPECT_EQ (stored.inverted, (std::set<std::string> { "b" }));

    CaptureSet nothing;
    nothing.files = { file ("a", {}, {}, 1), file ("b", {}, {}) };
    const auto none = buildAlignmentPlan (nothing);
    EXPECT_TRUE (none.empty());
    EXPECT_TRUE (none.reference.empty());
}

TEST (AlignmentPlan, OnlyPlausibleStoredMatchesAreKept)
{
    const auto withMatch = [] (const char* name, int lag, int polarity, std::vector<double> corners)
    {
        auto f = file (name, {}, {});
        f.cleanMatch = StoredCleanMatch { lag, polarity, std::move (corners) };
        return f;
    };
    CaptureSet set;
    set.files = { withMatch ("good", 12, -1, { 80.0, 2000.0 }),
                  withMatch ("late", 48001, 1, {}),
                  withMatch ("flat", 3, 0, {}),
                  withMatch ("three", 3, 1, { 10.0, 20.0, 30.0 }),
                  withMatch ("low", 3, 1, { 0.5 }),
                  withMatch ("inf", 3, 1, { std::numeric_limits<double>::infinity() }),
                  withMatch ("nan", 3, 1, { std::nan ("") }),
                  withMatch ("one", 48000, 1, { 1.0 }) };
    const auto plan = buildAlignmentPlan (set);
    ASSERT_EQ (plan.cleanMatches.size(), 2u);
    const auto& good = plan.cleanMatches.at ("good");
    EXPECT_EQ (good.lagSamples, 12);
    EXPECT_TRUE (good.invert);
    EXPECT_EQ (good.allpassHz[1], 2000.0);
    EXPECT_EQ (good.lagRate, 0.0);
    EXPECT_EQ (plan.cleanMatches.at ("one").allpassHz[1], 0.0);
    EXPECT_EQ (plan.reference, "good");
}

TEST (AlignmentPlan, MoveLeavesTheSourceEmpty)
{
    CaptureSet set;
    set.files = { file ("a", 1, {}), file ("b", 2, {}) };
    auto plan = buildAlignmentPlan (set);
    AlignmentPlan target;
    target = std::move (plan);
    EXPECT_EQ (target.lagSamples.size(), 2u);
    EXPECT_TRUE (plan.lagSamples.empty());
    EXPECT_TRUE (plan.reference.empty());
}

TEST (AlignmentPlan, NotingCarriesTheLagAcrossAShiftedTable)
{
    RigPlayer player;
    AlignmentPlan first;
    first.reference = "a";
    first.lagSamples = { { "a", 0 }, { "b", 40 } };
    player.rigKey = "rig:x";
    noteAlignmentPlan (player, first, true);
    player.carriedLag = 500;

    noteAlignmentPlan (player, first, true);
    EXPECT_EQ (player.carriedLag, 500) << "identical plan, same rig";

    AlignmentPlan shifted;
    shifted.reference = "b";
    shifted.lagSamples = { { "a", 100 }, { "b", 140 } };
    noteAlignmentPlan (player, shifted, true);
    EXPECT_EQ (player.carriedLag, 400);
    EXPECT_EQ (player.notedReference, "b");

    AlignmentPlan far;
    far.reference = "a";
    far.lagSamples = { { "a", 3000 }, { "b", 3040 } };
    noteAlignmentPlan (player, far, true);
    EXPECT_EQ (player.carriedLag, 0) << "a carried lag beyond 2048 is dropped";

    player.carriedLag = 50;
    AlignmentPlan skewed;
    skewed.reference = "x";
    skewed.lagSamples = { { "a", 10 }, { "b", 60 } };
    noteAlignmentPlan (player, skewed, true);
    EXPECT_EQ (player.carriedLag, 0) << "differences changed";

    player.carriedLag = 50;
    player.rigKey = "rig:y";
    noteAlignmentPlan (player, skewed, true);
    EXPECT_EQ (player.carriedLag, 0) << "another rig";

    // Fitted matches arriving: no rig check, a new reference shifts by its noted lag.
    noteAlignmentPlan (player, first, true); // noted reference "a" again
    player.carriedLag = 50;
    AlignmentPlan fitted = skewed;
    fitted.reference = "b";
    noteAlignmentPlan (player, fitted, false);
    EXPECT_EQ (player.carriedLag, 50 - 10) << "shifted by the noted reference's new lag";
    player.carriedLag = 7;
    noteAlignmentPlan (player, fitted, false);
    EXPECT_EQ (player.carriedLag, 7) << "same reference";
    fitted.lagRate = 96000.0;
    fitted.reference = "a";
    noteAlignmentPlan (player, fitted, false);
    EXPECT_EQ (player.carriedLag, 0) << "another lag rate";
}
} // namespace
