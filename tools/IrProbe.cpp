// ir_probe FILE...: one line per impulse-response file (or per response inside a zip
// archive): "loaded" with the file's rate, channels and frames and the length of the
// response prepared for a 48 kHz device, or "refused:" and the reason.
#include "cabinets/CabIrInstall.h"
#include "cabinets/IrArchive.h"
#include "cabinets/IrReader.h"
#include "cabinets/UserIrStore.h"

#include <cstdio>
#include <exception>

namespace
{
using namespace meridian;

// Archives are read into memory whole, so this bounds the allocation. The responses inside are
// still held to the smaller limit one by one in probeBytes.
constexpr std::size_t largestArchive = 512u * 1024u * 1024u;

// Returns the "loaded" line or throws; guarded() turns the exception into text. The bytes are
// opened once for the file's own facts and again by the install, so a file can pass the first step
// and still be refused by the second.
juce::String probeBytes (const void* data, std::size_t size)
{
    if (size > UserIrStore::maxBytes)
        throw IrFileError ("larger than 8 MiB");
    const auto reader = openIrReaderOrThrow (data, size);
    const juce::String facts = juce::String (reader->sampleRate, 0) + " Hz, " + juce::String (reader->numChannels) + " ch, "
                               + juce::String (reader->lengthInSamples) + " frames";

    CabIrSlot slot;
    // The slot has to know the device rate before the install, as the response is prepared for
    // that rate.
    prepareCabIrSlot (slot, 48000.0, 2, 512, false);
    installCabIrBytesOrThrow (slot, data, size);
    // The lock is held until the text is built, so the response's size is read under the slot's
    // mutex.
    const std::lock_guard<std::mutex> lock (slot.mutex);
    return "loaded " + facts + ", " + juce::String (static_cast<int> (slot.convolver.storedResponse().size())) + " samples at 48 kHz";
}

juce::String guarded (const void* data, std::size_t size)
{
    try
    {
        return probeBytes (data, size);
    }
    catch (const std::exception& fault)
    {
        return juce::String ("refused: ") + fault.what();
    }
}

// False means that the line could not be written, not that a file was refused.
bool say (const juce::String& name, const juce::String& result)
{
    return std::printf ("%s %s\n", name.toRawUTF8(), result.toRawUTF8()) > 0;
}

bool probeFile (const juce::File& file)
{
    const auto name = file.getFileName();
    if (! file.existsAsFile())
        return say (name, "refused: not a file");
    // Archives may hold several responses, so only plain files are held to the 8 MiB limit here.
    const bool archive = file.hasFileExtension ("zip");
    const std::size_t limit = archive ? largestArchive : UserIrStore::maxBytes;
    // Checking the size first avoids loading an oversized file just to refuse it.
    if (file.getSize() > static_cast<juce::int64> (limit))
        return say (name, archive ? "refused: larger than 512 MiB" : "refused: larger than 8 MiB");
    juce::MemoryBlock bytes;
    if (! readFileWithin (file, limit, bytes))
        return say (name, "refused: the file cannot be read whole");

    // The content decides here, not the extension, which only chose the size limit. A mislabelled
    // .zip goes to probeBytes and meets the 8 MiB limit there.
    if (! looksLikeZip (bytes.getData(), bytes.getSize()))
        return say (name, guarded (bytes.getData(), bytes.getSize()));

    std::vector<IrArchiveMember> members;
    try
    {
        members = readIrArchive (bytes.getData(), bytes.getSize());
    }
    catch (const std::exception& fault)
    {
        return say (name, juce::String ("refused: ") + fault.what());
    }
    bool printed = true;
    for (const auto& member : members)
    {
        const auto line = member.fault.isNotEmpty() ? "refused: " + member.fault
                                                    : guarded (member.bytes.getData(), member.bytes.getSize());
        // The call stands left of the && so that one failed write does not skip the remaining
        // members.
        printed = say (name + ":" + member.name, line) && printed;
    }
    return printed;
}
} // namespace

// Exits with 2 when no file is named, 1 when a line could not be printed and 0 otherwise, even if
// files were refused.
int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: ir_probe FILE...\n");
        return 2;
    }
    bool printed = true;
    for (int i = 1; i < argc; ++i)
    {
        try
        {
            printed = probeFile (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[i]))) && printed;
        }
        catch (...)
        {
            printed = say (juce::String::fromUTF8 (argv[i]), "refused: unexpected fault") && printed;
        }
    }
    std::fflush (stdout);
    return printed ? 0 : 1;
}
