// Reads a device package archive from arbitrary bytes: its rig.json through the guarded
// member reader and the rig description reader, then every member with a safe name.

#include "capture/devices/PackMemberReader.h"
#include "capture/devices/RigReader.h"
#include "capture/devices/detail/ZipMemberReader.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace
{
constexpr juce::int64 fuzzMemberLimit = 4 * 1024 * 1024;

void readMember (juce::ZipFile& zip, const juce::String& name)
{
    if (! meridian::device::isSafeMemberName (name))
        return;
    try
    {
        const auto bytes = meridian::device::detail::readZipMember (zip, name, fuzzMemberLimit);
        if (name.equalsIgnoreCase ("rig.json"))
        {
            bool ok = false;
            (void) meridian::device::readRig ({ static_cast<const char*> (bytes.getData()), bytes.getSize() }, ok);
        }
    }
    catch (const meridian::device::detail::PackReadError&)
    {
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    juce::ZipFile zip (new juce::MemoryInputStream (data, size, false), true);
    readMember (zip, "rig.json");
    for (int i = 0; i < juce::jmin (zip.getNumEntries(), 16); ++i)
        readMember (zip, zip.getEntry (i)->filename);
    return 0;
}
