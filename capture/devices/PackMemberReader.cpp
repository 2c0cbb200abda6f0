#include "capture/devices/PackMemberReader.h"

#include "capture/devices/detail/ZipMemberReader.h"

#include <algorithm>

namespace meridian::device
{
bool isSafeMemberName (const juce::String& name)
{
    // Checked on the UTF-8 bytes, so a name that is not valid UTF-8 is judged safely too.
    const auto bytes = name.toStdString();
    if (bytes.empty() || bytes.front() == '/' || bytes.front() == '\\')
        return false;
    // "C:" or "C:\\..." would leave the package on a drive-letter system.
    const char lower = (char) (bytes.front() | 0x20);
    if (bytes.size() >= 2 && bytes[1] == ':' && lower >= 'a' && lower <= 'z')
        return false;

    std::size_t start = 0;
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
        if (entry.loose)
            result.bytes = detail::readWholeFile (path, maxPackMemberBytes);
        else if (! isSafeMemberName (name))
            throw detail::PackReadError ("member name leaves the package: " + name.toStdString());
        else if (entry.zipped)
            result.bytes = detail::readZipMember (path, name, maxPackMemberBytes);
        else if (! path.isDirectory())
            throw detail::PackReadError ("package folder is missing");
        else
            result.bytes = detail::readWholeFile (path.getChildFile (name), maxPackMemberBytes);
    }
    catch (const std::exception& e)
    {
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
