#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace vesper::test
{
/** One member of a test archive; compression 0 stores, 1..9 deflates. */
struct ZipMemberSpec
{
    juce::String name;
    juce::MemoryBlock bytes;
    int compression = 9;
};

/** The bytes of a zip archive holding `members` in order. */
juce::MemoryBlock makeZip (const std::vector<ZipMemberSpec>& members);

/** Writes a zip archive holding `members`; true when written. */
bool writeZip (const juce::File& file, const std::vector<ZipMemberSpec>& members);

/** Rewrites the uncompressed size that the central directory declares for `memberName`;
    false when the member is not found. */
bool patchDeclaredSize (juce::MemoryBlock& zip, const juce::String& memberName, juce::uint32 declaredSize);

inline juce::MemoryBlock bytesOf (const juce::String& text) { return { text.toRawUTF8(), text.getNumBytesAsUTF8() }; }
} // namespace vesper::test
