/*
 * Loads a zip member or a plain file into memory under a byte limit, throwing PackReadError on
 * failure. Both routes test the size against the limit first, then share one loop that reads to
 * the end of the stream and demands exactly the expected number of bytes.
 */
#include "capture/devices/detail/ZipMemberReader.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace meridian::device::detail
{
namespace
{
constexpr int chunkBytes = 64 * 1024;

// Caps only the first reservation: a member declared at 100 MiB reserves 4 MiB, and the vector
// grows as data arrives.
constexpr size_t upFrontBytes = 4 * 1024 * 1024;

// Reads at most `declared` bytes, failing when the stream holds more (a bomb whose
// header lies) or fewer (a truncated member) bytes than declared. Memory grows with
// the bytes actually read, so a false declared size costs nothing up front.
juce::MemoryBlock readExactly (juce::InputStream& stream, juce::int64 declared)
{
    std::vector<char> bytes;
    bytes.reserve (std::min ((size_t) declared, upFrontBytes));
    std::vector<char> chunk ((size_t) chunkBytes);

    for (;;)
    {
        const int got = stream.read (chunk.data(), chunkBytes);
        if (got <= 0)
            break;
        // Tested before the insert, so the buffer never holds more than the declared size.
        if ((juce::int64) bytes.size() + got > declared)
            throw PackReadError ("member inflates past its declared size");
        bytes.insert (bytes.end(), chunk.data(), chunk.data() + got);
    }

    // The loop also ends when a read fails, and this test turns such a short result into an error.
    if ((juce::int64) bytes.size() != declared)
        throw PackReadError ("member is truncated");
    return { bytes.data(), bytes.size() };
}
} // namespace

juce::MemoryBlock readZipMember (const juce::File& archive, const juce::String& name, juce::int64 limitBytes)
{
    if (! archive.existsAsFile())
        throw PackReadError ("archive is missing");

    juce::ZipFile zip (archive);
    return readZipMember (zip, name, limitBytes);
}

juce::MemoryBlock readZipMember (juce::ZipFile& zip, const juce::String& name, juce::int64 limitBytes)
{
    if (zip.getNumEntries() == 0)
        throw PackReadError ("not a readable archive (truncated or no central directory)");

    // The second argument makes the lookup ignore case.
    const int index = zip.getIndexOfFileName (name, true);
    if (index < 0)
        throw PackReadError ("no member " + name.toStdString());

    const auto* entry = zip.getEntry (index);
    if (entry->isSymbolicLink)
        throw PackReadError ("member is a symbolic link");
    // A negative size must be refused here, because readExactly casts it to size_t, where it would
    // become huge.
    if (entry->uncompressedSize < 0 || entry->uncompressedSize > limitBytes)
        throw PackReadError ("member declares a size above the limit");

    // The caller owns the new stream, hence the unique_ptr.
    std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (index));
    if (stream == nullptr)
        throw PackReadError ("member stream cannot be opened");
    return readExactly (*stream, entry->uncompressedSize);
}

juce::MemoryBlock readWholeFile (const juce::File& file, juce::int64 limitBytes)
{
    if (! file.existsAsFile())
        throw PackReadError ("file is missing");
    if (file.getSize() > limitBytes)
        throw PackReadError ("file is larger than the limit");

    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        throw PackReadError ("file cannot be opened");
    return readExactly (stream, stream.getTotalLength());
}
} // namespace meridian::device::detail
