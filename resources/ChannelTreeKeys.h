#pragma once

#include <array>

namespace meridian::keys
{
using Key = const char*;

// Properties of the channel tree, a child of the parameter tree whose type is the edition's tree name.
inline constexpr Key activeChannel = "active";
inline constexpr std::array<Key, 4> toneSwitches { "fat", "bright", "depth", "presence" };
inline constexpr Key cabinetSlot = "cabinet_slot";
inline constexpr Key cabinetSlotPrefix = "cabinet_slot_";
inline constexpr Key preset = "preset";
inline constexpr Key presetSound = "presetSound";

// One remembered channel: a child of the channel tree.
inline constexpr Key snapshotType = "channel";
inline constexpr Key snapshotIndex = "i";
inline constexpr Key snapshotPlayed = "played";
inline constexpr Key snapshotCabinet = "cabinet";
inline constexpr Key snapshotKnobPrefix = "knob_";

// Cabinet keys of the parameter tree's root.
inline constexpr Key cabIrUser = "cab_ir_user";
inline constexpr Key cabIrName = "cab_ir_name";
inline constexpr Key cabIrFrom = "cab_ir_from";
} // namespace meridian::keys
