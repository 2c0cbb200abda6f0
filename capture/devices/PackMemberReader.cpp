/*
 * Reads one named member of a device entry from a single file, a zip archive or a package folder.
 * The helpers signal trouble by throwing PackReadError, and readPackMemberWithFault is where
 * exceptions become a fault text with empty bytes. readPackMember drops that text, and bytesByName
 * wraps it as a function from name to bytes.
 */
#include "capture/devices/PackMemberReader.h"

#include "capture/devices/detail/ZipMemberReader.h"
#include "resources/BoundedFile.h"

#include <algorithm>
#include <limits>

namespace meridian::device
{
namespace
{
using Outcome = BoundedFile::Outcome;

/** A whole member file through BoundedFile: a pipe or device in its place is refused unopened. */
juce::MemoryBlock readMemberFile (const juce::File& file)
{
    auto read = BoundedFile::read (file, maxPackMemberBytes);
    switch (read.outcome)
    {
        case Outcome::read: return std::move (read.bytes);
        case Outcome::missing: throw detail::PackReadError ("file is missing");
        case Outcome::notRegular: throw detail::PackReadError ("file is not a regular file");
        case Outcome::tooLarge: throw detail::PackReadError ("file is larger than the limit");
        case Outcome::failed: break;
    }
    throw detail::PackReadError ("file cannot be opened");
}

/** An archive is opened only when it is a regular file, so a pipe in its place cannot block. */
void checkArchive (const juce::File& archive)
{
    // The limit is the largest 64-bit value, so the archive's own size is not restricted here;
    // maxPackMemberBytes is applied to the member read from it.
    switch (BoundedFile::inspect (archive, std::numeric_limits<std::int64_t>::max()))
    {
        case Outcome::read: return;
        case Outcome::missing: throw detail::PackReadError ("archive is missing");
        case Outcome::notRegular: throw detail::PackReadError ("archive is not a regular file");
        case Outcome::tooLarge:
        case Outcome::failed: break;
    }
    throw detail::PackReadError ("archive cannot be opened");
}
} // namespace

bool isSafeMemberName (const juce::String& name)
{
    // Checked on the UTF-8 bytes, so a name that is not valid UTF-8 is judged safely too.
    const auto bytes = name.toStdString();
    if (bytes.empty() || bytes.front() == '/' || bytes.front() == '\\')
        return false;
    // "C:" or "C:\\..." would leave the package on a drive-letter system.
    const char lower = (char) (bytes.front() | 0x20);
    // Setting bit 0x20 lowers an ASCII letter, so 'C' (0x43) is tested as 'c' (0x63). "1:" passes,
    // as a digit is no drive letter.
    if (bytes.size() >= 2 && bytes[1] == ':' && lower >= 'a' && lower <= 'z')
        return false;

    std::size_t start = 0;
    // Splits at both separators and refuses a part that is exactly "..": "a/../b" fails, "a..b"
    // passes. After the last part end equals the size, so start moves past it and the loop ends.
    while (start <= bytes.size())
    {
        const auto end = std::min (bytes.find_first_of ("/\\", start), bytes.size());
        if (bytes.compare (start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

PackMemberRead readPackMemberWithFault (const DeviceLibrary::Pack& entry, const juce::String& name)
{
    PackMemberRead result;
    try
    {
        const juce::File path (entry.path);
        // A loose entry is its own only member, so the name is neither used nor checked.
        if (entry.loose)
            result.bytes = readMemberFile (path);
        else if (! isSafeMemberName (name))
            throw detail::PackReadError ("member name leaves the package: " + name.toStdString());
        else if (entry.zipped)
        {
            checkArchive (path);
            result.bytes = detail::readZipMember (path, name, maxPackMemberBytes);
        }
        else if (! path.isDirectory())
            throw detail::PackReadError ("package folder is missing");
        else
            result.bytes = readMemberFile (path.getChildFile (name));
    }
    catch (const std::exception& e)
    {
        // Bytes and fault are never both set. An empty member gives neither, so callers that must
        // tell it from a failure have to look at the fault.
        result.bytes.reset();
        result.fault = e.what();
    }
    return result;
}

juce::MemoryBlock readPackMember (const DeviceLibrary::Pack& entry, const juce::String& name)
{
    return readPackMemberWithFault (entry, name).bytes;
}

BytesByName bytesByName (std::shared_ptr<const DeviceLibrary::Pack> entry)
{
    // The function shares ownership of the entry, which therefore lives as long as any copy of the
    // function. Nothing is cached: each call reads the member again, and a null entry or a failed
    // read gives an empty vector.
    return [entry = std::move (entry)] (const juce::String& name) {
        std::vector<std::uint8_t> bytes;
        if (entry == nullptr)
            return bytes;
        const auto block = readPackMember (*entry, name);
        const auto* data = static_cast<const std::uint8_t*> (block.getData());
        bytes.assign (data, data + block.getSize());
        return bytes;
    };
}
} // namespace meridian::device
