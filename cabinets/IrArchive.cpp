#include "cabinets/IrArchive.h"

#include "cabinets/IrReader.h"
#include "cabinets/UserIrStore.h"
#include "resources/Utf8.h"

#include <cstring>

namespace meridian
{
bool looksLikeZip (const void* data, std::size_t size) noexcept
{
    return data != nullptr && size >= 4 && std::memcmp (data, "PK\x03\x04", 4) == 0;
}

std::vector<IrArchiveMember> readIrArchive (const void* data, std::size_t size)
{
    if (! looksLikeZip (data, size))
        throw IrFileError ("not a zip archive");
    juce::ZipFile zip (new juce::MemoryInputStream (data, size, false), true);
    if (zip.getNumEntries() == 0)
        throw IrFileError ("not a readable zip archive");

    std::vector<IrArchiveMember> members;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        if (entry == nullptr || entry->isSymbolicLink)
            continue;
        // Names come from the archive as raw bytes; JUCE's string search runs past the end
        // of a name that is not valid UTF-8, so such members are passed over.
        const char* rawName = entry->filename.toRawUTF8();
        if (! isValidUtf8 (rawName))
            continue;
        const auto leaf = entry->filename.fromLastOccurrenceOf ("/", false, false);
        if (leaf.isEmpty() || leaf.startsWithChar ('.') || ! juce::File::createFileWithoutCheckingPath ("/" + leaf).hasFileExtension ("wav;aif;aiff"))
            continue;

        IrArchiveMember member;
        member.name = entry->filename;
        if (entry->uncompressedSize > static_cast<juce::int64> (UserIrStore::maxBytes))
            member.fault = "larger than 8 MiB";
        else if (std::unique_ptr<juce::InputStream> stream { zip.createStreamForEntry (i) })
        {
            // Read one byte past the limit so a member that lies about its size is caught.
            const auto read = stream->readIntoMemoryBlock (member.bytes, static_cast<ssize_t> (UserIrStore::maxBytes + 1));
            if (read > UserIrStore::maxBytes)
                member.fault = "larger than 8 MiB";
            else if (static_cast<juce::int64> (read) != entry->uncompressedSize)
                member.fault = "the archive member is cut short";
        }
        else
            member.fault = "the archive member cannot be read";
        if (member.fault.isNotEmpty())
            member.bytes.reset();
        members.push_back (std::move (member));
    }
    if (members.empty())
        throw IrFileError ("no audio files in the archive");
    return members;
}
} // namespace meridian
