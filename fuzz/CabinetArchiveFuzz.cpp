// Arbitrary bytes as a zip archive dropped on the console: the bounded extraction must write
// only below the IR folder, leave no hidden partial file, and name what it refused.
#include "face/cabinets/CabinetArchive.h"

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace
{
struct Rig
{
    Rig()
    {
        // mkdtemp() writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char name[] = "/tmp/vesper-fuzz-archive-XXXXXX";
        if (const char* made = ::mkdtemp (name))
            root = juce::File (made);
        (void) irs().createDirectory();
    }

    juce::File irs() const { return root.getChildFile ("home/IRs"); }
    juce::File archive() const { return root.getChildFile ("drop/Fuzz.zip"); }

    juce::File root;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // One folder serves all inputs of the process, so each run has to clear what it extracted
    // before the next one checks the tree.
    static const Rig rig;
    (void) rig.archive().getParentDirectory().createDirectory();
    if (! rig.archive().replaceWithData (data, size))
        return 0;

    meridian::face::CabinetRefusals refusals;
    meridian::face::CabinetArchive extractor (rig.irs(), refusals);
    const auto written = extractor.extract (rig.archive());
    for (const auto& file : written)
        if (! file.isAChildOf (rig.irs()) || ! file.existsAsFile())
            std::abort();
    for (const auto& item : rig.root.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
    {
        // Besides what lies below the IR folder, the tree may hold just the folders made here and
        // the archive itself; an entry that lands elsewhere under root aborts.
        const bool placed = item.isAChildOf (rig.irs()) || item == rig.irs() || item == rig.irs().getParentDirectory()
                            || item == rig.archive() || item == rig.archive().getParentDirectory();
        if (! placed || item.getFileName().startsWith (".import-"))
            std::abort();
    }
    if (extractor.bytesWritten() > meridian::face::CabinetArchive::mostBytes || extractor.entriesTaken() > meridian::face::CabinetArchive::mostEntries)
        std::abort();
    (void) refusals.message();
    // Empties the IR folder but keeps it; the archive can stay, since the next input replaces its
    // content.
    for (const auto& child : rig.irs().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        (void) child.deleteRecursively();
    return 0;
}
