#pragma once

#include "capture/devices/DeviceLibrary.h"

namespace meridian::device::detail
{
/** Keeps the first package of each rig id, replaced by a later one that wins:
    factory over user, then the later modification, then the smaller name in byte order. */
juce::Array<DeviceLibrary::Pack> removeDuplicatePackages (juce::Array<DeviceLibrary::Pack>&& entries);

/** Factory then user top-level devices grouped by family and sorted, then the
    devices of sub-folders as a sorted folder tree. */
juce::Array<DeviceLibrary::Pack> orderForPresentation (juce::Array<DeviceLibrary::Pack>&& entries);

/** The words two display names share from the start, or the first member's
    familyId, name or alias. */
juce::String groupName (const std::vector<const DeviceLibrary::Pack*>& sortedMembers);
} // namespace meridian::device::detail
