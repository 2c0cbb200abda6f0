/*
 * Builds one zip per factory voicing in memory: the rig text first, then a capture for every gain
 * position, written as JSON or packed. File names, packed positions and packages all follow the
 * order of factoryVoicings, which ties them together by index.
 */
#include "tools/factory/DevicePackages.h"

#include "tools/factory/CaptureWriter.h"
#include "tools/factory/NamzWriter.h"
#include "tools/factory/PreampVoicing.h"
#include "tools/factory/RigDocument.h"

#include <stdexcept>

namespace vesper::factory
{
namespace
{
// The stream keeps its own copy of the data because the builder reads it when the zip is written,
// after the caller's buffers are gone. Month 0 is January.
void addMember (juce::ZipFile::Builder& zip, const juce::String& name, const void* data, std::size_t size)
{
    // The builder owns the stream. It writes the member time as local clock fields, so the
    // time is made from local fields too: the same bytes in every time zone.
    zip.addEntry (new juce::MemoryInputStream (data, size, true), 9, name, juce::Time (2026, 0, 1, 12, 0, 0, 0, true));
}
} // namespace

std::vector<juce::String> DevicePackages::fileNames()
{
    std::vector<juce::String> names;
    for (const auto& voicing : factoryVoicings())
        names.push_back (juce::String (voicing.name) + ".meridianrig.zip");
    return names;
}

// Picks the last voicing's last gain position; the other voicings get -1, for none. Reordering the
// voicings therefore changes which capture is packed.
int DevicePackages::packedPosition (std::size_t index)
{
    const auto& voicings = factoryVoicings();
    return index + 1 == voicings.size() ? voicings.back().gainPositions.back() : -1;
}

FactoryFiles DevicePackages::files (const std::vector<float>& phrase)
{
    FactoryFiles out;
    const auto& voicings = factoryVoicings();
    const auto names = fileNames();
    for (std::size_t i = 0; i < voicings.size(); ++i)
    {
        const auto& voicing = voicings[i];
        // The same value goes to the rig text, the member name and the choice of writer below, so
        // they cannot disagree.
        const int packed = packedPosition (i);
        juce::ZipFile::Builder zip;
        const auto rig = RigDocument::text (voicing, packed);
        addMember (zip, "rig.json", rig.data(), rig.size());
        for (const int position : voicing.gainPositions)
        {
            auto capture = CaptureWriter::capture (voicing, position, phrase);
            const auto name = CaptureWriter::fileName (voicing, position, position == packed);
            if (position == packed)
            {
                const auto bytes = NamzWriter::pack (std::move (capture));
                addMember (zip, name, bytes.getData(), bytes.getSize());
            }
            else
            {
                const auto text = capture.dump();
                addMember (zip, name, text.data(), text.size());
            }
        }
        juce::MemoryOutputStream stream;
        // A failed write throws, so the caller gets the full set of packages or none.
        if (! zip.writeToStream (stream, nullptr))
            throw std::runtime_error ("a package did not write: " + voicing.name);
        out.push_back ({ names[i], stream.getMemoryBlock() });
    }
    return out;
}
} // namespace vesper::factory
