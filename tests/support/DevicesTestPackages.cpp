/*
 * Builds zip archives in memory from member specs, writes them to disk, and can edit a finished
 * archive in place so that a member's declared size no longer matches its data.
 */
#include "tests/support/DevicesTestPackages.h"

namespace vesper::test
{
juce::MemoryBlock makeZip (const std::vector<ZipMemberSpec>& members)
{
    juce::ZipFile::Builder builder;
    for (const auto& member : members)
    {
        // (an empty block is not copied: copying one hands memcpy a null pointer)
        auto* stream = member.bytes.isEmpty() ? new juce::MemoryInputStream ("", 0, false)
                                              : new juce::MemoryInputStream (member.bytes, true);
        // The builder takes ownership of the stream. The fixed time keeps the moment of the run
        // out of the archive.
        builder.addEntry (stream, member.compression, member.name,
                          juce::Time (2024, 0, 1, 12, 0));
    }
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

bool writeZip (const juce::File& file, const std::vector<ZipMemberSpec>& members)
{
    const auto bytes = makeZip (members);
    return file.replaceWithData (bytes.getData(), bytes.getSize());
}

bool patchDeclaredSize (juce::MemoryBlock& zip, const juce::String& memberName, juce::uint32 declaredSize)
{
    auto* data = static_cast<juce::uint8*> (zip.getData());
    const auto size = zip.getSize();
    // A central directory header has 46 fixed bytes before the name, so the bound keeps the field
    // reads below inside the block.
    for (size_t pos = 0; pos + 46 <= size; ++pos)
    {
        if (juce::ByteOrder::littleEndianInt (data + pos) != 0x02014b50)
            continue;
        const auto nameLength = juce::ByteOrder::littleEndianShort (data + pos + 28);
        if (pos + 46 + nameLength > size)
            break;
        if (juce::String::fromUTF8 (reinterpret_cast<const char*> (data + pos + 46), nameLength) != memberName)
            continue;
        // Stored low byte first: 0x01020304 becomes 04 03 02 01. The member's local header and
        // data stay as they were.
        for (int i = 0; i < 4; ++i)
            data[pos + 24 + (size_t) i] = (juce::uint8) (declaredSize >> (8 * i));
        return true;
    }
    return false;
}
} // namespace vesper::test
