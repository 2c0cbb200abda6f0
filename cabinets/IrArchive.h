#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace meridian
{
/** One response file inside a zip archive: its path in the archive and either its bytes or
    why they could not be taken. */
struct IrArchiveMember
{
    juce::String name;
    juce::MemoryBlock bytes;
    juce::String fault; // empty when bytes holds the whole member
};

/** The "wav;aif;aiff" members of a zip archive held in memory, in archive order. A member is
    inflated only up to 8 MiB; a longer one, or one cut short, gets a fault instead of bytes.
    Throws IrFileError when the bytes are not a zip archive with such members. */
[[nodiscard]] std::vector<IrArchiveMember> readIrArchive (const void* data, std::size_t size);

/** True when the bytes start like a zip archive. */
[[nodiscard]] bool looksLikeZip (const void* data, std::size_t size) noexcept;
} // namespace meridian
