/*
 * Publishes the rig's capture choice and levels to the player's atomics, and takes them back when
 * the rig goes. selectCaptures asks the sweep plan for the two captures around the gain setting,
 * assigns them to slots A and B, and stores their models, blend, gains and delays; unloadRig
 * returns all this to neutral and makes outstanding loads stale. Both go through applyStageGains
 * for the levels around the slots.
 */
#include "capture/block/PlayerRig.h"

#include <algorithm>
#include <cmath>

namespace quillmark::rigplayer
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

float gainOf (double db) noexcept
{
    // Differences too small to matter give exactly 1; 6 dB gives about 1.995.
    return std::abs (db) < 0.0005 ? 1.0f : (float) std::pow (10.0, db / 20.0);
}

std::uint64_t modelIdOf (const RigPlayer& player, int capture) noexcept
{
    if (capture < 0 || capture >= (int) player.captureModel.size())
        return 0;
    // Ids start at 1 so that 0 can mean no model: a table entry of 2 becomes 3, and an entry of -1
    // becomes 0.
    return (std::uint64_t) ((std::int64_t) player.captureModel[(size_t) capture] + 1);
}
} // namespace

// The trim applies to either kind of stage; the stage's own input and output levels count only for
// a NAM stage.
void applyStageGains (RigPlayer& player, const PlayerRig& rig)
{
    if (rig.rigStage.kind == meridian::device::stageNam)
    {
        player.inputGain.store (gainOf (rig.rigStage.inputDb + rig.levelTrimDb), relaxed);
        player.outputGain.store (gainOf (rig.rigStage.outputDb), relaxed);
    }
    else
    {
        player.inputGain.store (gainOf (rig.levelTrimDb), relaxed);
        player.outputGain.store (1.0f, relaxed);
    }
}

void selectCaptures (RigPlayer& player, PlayerRig& rig)
{
    applyStageGains (player, rig);
    const auto& set = rig.rigStage.captures;
    rig.sweepPlan = planSweep (set, rig.captureSettings, rig.gainControl, rig.gainValue, rig.sweepPivot, rig.sweepWidth,
                               rig.overshootSlope);
    const int lo = rig.sweepPlan.files.lower;
    const int hi = rig.sweepPlan.files.upper;
    const double b = rig.sweepPlan.files.blend;
    const int k = rig.sweepPlan.at.lower;

    // Without a capture to play, both slots ask for model 0 and the stored selection is emptied.
    if (lo < 0)
    {
        player.selectedCapture[0] = player.selectedCapture[1] = -1;
        rig.selectedBlend = 0.0;
        rig.selectedPosition[0] = rig.selectedPosition[1] = 0.0;
        rig.selectedInputDb[0] = rig.selectedInputDb[1] = 0.0;
        player.requestedModel[0].store (0, relaxed);
        player.requestedModel[1].store (0, relaxed);
        player.blendTarget.store (0.0f, relaxed);
        return;
    }

    // Even sweep points play in slot A, odd ones in B: stepping to the next bracket replaces one model.
    const bool swap = k >= 0 && (k & 1) == 1;
    // With b = 0.25, bracket 2-3 puts point 2 in A and 3 in B at blend 0.25. Bracket 3-4 swaps: 4
    // goes to A, 3 stays in B, and the blend becomes 0.75, so only A loads anew.
    player.selectedCapture[0] = swap ? hi : lo;
    player.selectedCapture[1] = swap ? lo : hi;
    rig.selectedBlend = swap ? 1.0 - b : b;

    const auto& points = rig.sweepPlan.points;
    const int atA = swap ? rig.sweepPlan.at.upper : rig.sweepPlan.at.lower;
    const int atB = swap ? rig.sweepPlan.at.lower : rig.sweepPlan.at.upper;
    // A missing point, or a plan without sweep points, reads as position 0.
    const auto positionOf = [&] (int i) { return k >= 0 && i >= 0 && i < (int) points.size() ? points[(size_t) i].position : 0.0; };
    rig.selectedPosition[0] = positionOf (atA);
    rig.selectedPosition[1] = positionOf (atB);

    for (int s = 0; s < 2; ++s)
    {
        const int f = player.selectedCapture[s];
        rig.selectedInputDb[s] = f >= 0 && f < (int) set.files.size() ? set.files[(size_t) f].inputDb : 0.0;
    }

    for (int s = 0; s < 2; ++s)
        player.requestedModel[s].store (modelIdOf (player, player.selectedCapture[s]), relaxed);
    player.blendTarget.store ((float) std::clamp (rig.selectedBlend, 0.0, 1.0), relaxed);
    for (int s = 0; s < 2; ++s)
        player.slotGain[s].store (gainOf (rig.selectedInputDb[s]), relaxed);
    player.captureGain.store (gainOf (rig.sweepPlan.files.overshootDb), relaxed);
    for (int s = 0; s < 2; ++s)
    {
        const auto m = modelIdOf (player, player.selectedCapture[s]);
        // Id and delay share one atomic value, so the reader cannot pair a delay with another
        // model.
        player.slotDelayWanted[s].store ((m << 32) | (std::uint64_t) player.delayOfModel (m, *player.stageInSlot (s)), relaxed);
    }

    // Records the setting of the lower capture, whichever slot it plays in; gainValue keeps the
    // position that was asked for.
    if (! rig.gainControl.empty() && lo < (int) set.files.size())
    {
        const auto& settings = set.files[(size_t) lo].settings;
        if (const auto it = settings.find (rig.gainControl); it != settings.end())
            rig.captureSettings[rig.gainControl] = it->second;
    }
}

void unloadRig (RigPlayer& player, PlayerRig& rig)
{
    // Stops nextLoadJob from taking requests for the old rig.
    player.rigLoaded = false;
    // A job still on the pool carries the old serial, so its model will be dropped when it
    // arrives.
    ++rig.loadSerial;

    for (auto& model : player.requestedModel)
        model.store (0, relaxed);
    player.blendTarget.store (0.0f, relaxed);
    player.loadDone.store (0);
    player.loadRequest.store (0);

    // Overwrites a pending install of the old rig (its model id would be mistaken for the new rig's)
    // with "no model in slot A"; the reset then clears both slots' audio-side state and mutes them.
    // The models go last: a stage without one passes its input through, which the reset keeps silent.
    player.installStage (0, &player.stageA, 0);
    // Release order makes the stores above visible to a thread that acquires this flag.
    player.resetRequest.store (true, std::memory_order_release);
    (void) player.stageA.clearModel();
    (void) player.stageB.clearModel();

    player.models.clear();
    player.captureModel.clear();
    rig.captureSettings.clear();
    rig.toneSettings.clear();
    rig.blendSettings.clear();
    rig.gainControl.clear();
    rig.gainMax = 0;
    rig.gainValue = 0.0;
    rig.sweepPlan = {};
    player.selectedCapture[0] = player.selectedCapture[1] = -1;
    rig.selectedBlend = 0.0;
    rig.selectedPosition[0] = rig.selectedPosition[1] = 0.0;
    rig.selectedInputDb[0] = rig.selectedInputDb[1] = 0.0;

    // Must precede applyStageGains below, which would otherwise publish the old stage's levels
    // again. The level trim is not reset and stays in the input gain.
    rig.rigStage = {};
    rig.bytesByName = nullptr;
    player.alignment = {};

    player.hasBlend.store (false, relaxed);
    player.dryGain.store (0.0f, relaxed);
    player.wetGain.store (1.0f, relaxed);
    applyStageGains (player, rig);

    player.captureGain.store (1.0f, relaxed);
    for (int s = 0; s < 2; ++s)
    {
        player.slotGain[s].store (1.0f, relaxed);
        player.slotDelayWanted[s].store (0, relaxed);
    }
    player.modelRates.clear();
}
} // namespace quillmark::rigplayer
