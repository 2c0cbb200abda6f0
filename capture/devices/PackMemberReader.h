#pragma once

#include "capture/devices/DeviceLibrary.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace meridian::device
{
/** Largest member (inflated) or file the reader takes; larger ones are refused
    before they are read or inflated. */
inline constexpr juce::int64 maxPackMemberBytes = 128 * 1024 * 1024;

/** The bytes of a member, or the fault that left them empty. */
struct PackMemberRead
{
    juce::MemoryBlock bytes;
    juce::String fault; // empty when the bytes were read
};

/** Reads a member of a device: the whole file of a single capture (any name), the
    archive member whose whole name equals `name` ignoring case, or the file `name`
    inside a package folder. Names with "..", an absolute path or a drive letter are
    refused, so nothing outside the package is read; a file or archive that is not a regular
    file (a pipe, a device) is refused before it is opened, so a read never blocks. Any
    thread; never throws. */
[[nodiscard]] PackMemberRead readPackMemberWithFault (const DeviceLibrary::Pack& entry, const juce::String& name);

/** As readPackMemberWithFault; an empty block means "not there". */
[[nodiscard]] juce::MemoryBlock readPackMember (const DeviceLibrary::Pack& entry, const juce::String& name);

/** A member reader bound to one device; it keeps the entry alive while it exists. */
using BytesByName = std::function<std::vector<std::uint8_t> (const juce::String& name)>;
[[nodiscard]] BytesByName bytesByName (std::shared_ptr<const DeviceLibrary::Pack> entry);

/** True when `name` stays inside its package: not empty, not absolute, no drive
    letter, no ".." component ('/' and '\\' both count as separators). */
[[nodiscard]] bool isSafeMemberName (const juce::String& name);
} // namespace meridian::device
