#include "capture/block/RigLoadState.h"

namespace quillmark::rigplayer
{
void unloadRig (RigPlayer& player, RigLoadState& rig)
{
    constexpr auto relaxed = std::memory_order_relaxed;
    player.rigLoaded = false;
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
    player.resetRequest.store (true, std::memory_order_release);
    (void) player.stageA.clearModel();
    (void) player.stageB.clearModel();

    player.models.clear();
    player.captureModel.clear();
    player.captureSettings.clear();
    player.toneSettings.clear();
    player.blendSettings.clear();
    player.toneOverrides.clear();
    player.gainControl.clear();
    player.gainMax = 0;
    player.gainValue = 0.0;
    player.rigStage = {};
    rig.bytesByName = nullptr;
    player.alignment = {};

    // With an empty stage selectCaptures finds no capture: stage gains plain, both slots empty.
    player.selectCaptures();

    player.hasBlend.store (false, relaxed);
    player.dryGain.store (0.0f, relaxed);
    player.wetGain.store (1.0f, relaxed);
    player.captureGain.store (1.0f, relaxed);
    for (int s = 0; s < 2; ++s)
    {
        player.slotGain[s].store (1.0f, relaxed);
        player.slotDelayWanted[s].store (0, relaxed);
    }
    player.modelRates.clear();
}
} // namespace quillmark::rigplayer
