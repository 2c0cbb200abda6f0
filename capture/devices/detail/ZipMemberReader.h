#pragma once

#include <juce_core/juce_core.h>

#include <stdexcept>

namespace meridian::device::detail
{
/** A member or file that cannot be read; the text names the fault. */
struct PackReadError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

/** Reads one member of a zip archive with guards against hostile archives: a declared
    size above the limit is refused before inflating, inflation stops as soon as it
    passes the declared size, and a member that ends short of it (truncated) is refused.
    Throws PackReadError. */
juce::MemoryBlock readZipMember (const juce::File& archive, const juce::String& name, juce::int64 limitBytes);

/** As above, on an archive already opened. */
juce::MemoryBlock readZipMember (juce::ZipFile& zip, const juce::String& name, juce::int64 limitBytes);

/** Reads a whole file of at most `limitBytes`. Throws PackReadError. */
juce::MemoryBlock readWholeFile (const juce::File& file, juce::int64 limitBytes);
} // namespace meridian::device::detail
