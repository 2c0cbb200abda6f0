#pragma once

#include "capture/devices/PackMemberReader.h"
#include "capture/devices/PackRecords.h"
#include "capture/rig/ControlValues.h"
#include "capture/rig/RigPlayer.h"
#include "capture/rig/SweepPlan.h"

#include <cstdint>
#include <string>

namespace quillmark::rigplayer
{
/** The rig description, capture choice and loading state of a loaded device, kept beside the
    RigPlayer (which holds the audio side). Message thread only; the audio thread never reads it. */
struct PlayerRig
{
    meridian::device::Stage rigStage;     ///< copy of the device's nam stage; kind other when unloaded
    double levelTrimDb = 0.0;             ///< added to the stage's input level
    CaptureSettings captureSettings;      ///< control name -> current value text
    CaptureSettings toneSettings;
    CaptureSettings blendSettings;
    std::string gainControl;              ///< the swept gain control; empty when the rig has none
    int gainMax = 0;
    double gainValue = 0.0;               ///< position of the gain control, 0..gainMax
    double sweepPivot = 0.5;
    double sweepWidth = 1.0;
    double overshootSlope = 0.05;         ///< dB per position beyond the captured range

    SweepPlan sweepPlan;
    double selectedBlend = 0.0;
    double selectedPosition[2] {};
    double selectedInputDb[2] {};

    int maxBlock = 512; ///< the player's largest block and channel count, recorded when it is prepared
    int channels = 2;

    meridian::device::BytesByName bytesByName; ///< byte source of the loaded device's captures
    std::uint64_t loadSerial = 0;              ///< bumped by every unload; older load results are dropped
    bool jobOutstanding = false;               ///< a load job is out; no second one until it is installed
    std::uint64_t cachedModels = 0;            ///< models whose bytes load results filled in
};

/** Sets the stage gains, plans the gain sweep and turns it into the two slots' captures, blend,
    gains and delays (both requested models 0 when no capture fits the settings). */
void selectCaptures (RigPlayer& player, PlayerRig& rig);

/** The stage gains of step 1 of selectCaptures alone. */
void applyStageGains (RigPlayer& player, const PlayerRig& rig);

/** Drops the loaded rig while the audio thread keeps running: both slots fall silent at their next
    block, every pending or later load result of the old rig is dropped, models and bytes are
    emptied. The replaced models are parked in their stages until the garbage step frees them. */
void unloadRig (RigPlayer& player, PlayerRig& rig);
} // namespace quillmark::rigplayer
