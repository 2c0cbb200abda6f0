#pragma once

#include "capture/devices/PackMemberReader.h"
#include "capture/rig/RigPlayer.h"

#include <cstdint>

namespace quillmark::rigplayer
{
/** The loading state of the device a RigPlayer plays: where its capture bytes come from and the
    one load job that may be out. The rig description, controls and capture choice are the
    player's own. Message thread only; the audio thread never reads it. */
struct RigLoadState
{
    int maxBlock = 512; ///< the player's largest block and channel count, recorded when it is prepared
    int channels = 2;

    meridian::device::BytesByName bytesByName; ///< byte source of the loaded device's captures
    std::uint64_t loadSerial = 0;              ///< bumped by every unload; older load results are dropped
    bool jobOutstanding = false;               ///< a load job is out; no second one until it is installed
    std::uint64_t cachedModels = 0;            ///< models whose bytes load results filled in
};

/** Drops the loaded rig while the audio thread keeps running: both slots fall silent at their next
    block, every pending or later load result of the old rig is dropped, models, bytes and the
    player's rig description are emptied. The replaced models are parked in their stages until the
    garbage step frees them. */
void unloadRig (RigPlayer& player, RigLoadState& rig);
} // namespace quillmark::rigplayer
