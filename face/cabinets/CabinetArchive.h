#pragma once

#include "face/cabinets/CabinetRefusals.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace meridian::face
{
/** Extracts the response files of zip archives into new folders of the IR folder, for one
    import. Entry names are split at "/" and "\\" and each part cleaned; an entry with an empty
    or dot part ("..", "__MACOSX/._x.wav"), an absolute name or a name that is not UTF-8 never
    leaves the folder it is given. An entry whose header claims more than 8 MiB is refused
    unread; the others stream through a 16 KiB buffer into a hidden file, which is left as
    soon as it outgrows the claimed size or does not start as WAV or AIFF, and becomes the
    response only when it is whole and playable. Refused entries are named. The import stops
    at 1000 entries or 256 MiB written, across all its archives. Folders it made and left
    empty are removed; no partial file stays. Message thread. */
class CabinetArchive
{
public:
    static constexpr juce::int64 largestEntryBytes = 8'388'608;
    static constexpr int mostEntries = 1000;
    static constexpr juce::int64 mostBytes = 256 * 1024 * 1024;
    static constexpr int bufferBytes = 16384;

    CabinetArchive (const juce::File& irFolder, CabinetRefusals& refusals);

    /** Extracts one archive; returns the response files it wrote. */
    juce::Array<juce::File> extract (const juce::File& archive);

    int entriesTaken() const noexcept { return entries; }
    juce::int64 bytesWritten() const noexcept { return bytes; }

private:
    struct Record
    {
        int index = 0;
        juce::StringArray parts;
    };
    enum class Written
    {
        done,
        skipped,
        refused,
        limitReached,
    };

    enum class Fault
    {
        none,
        unreadable,
        notCopied,
        limit,
        cannotOpen,
    };

    std::vector<Record> records (const juce::ZipFile& zip, const juce::String& archiveName);
    juce::String destinationName (const std::vector<Record>& kept, const juce::File& archive, bool& commonTop) const;
    Written write (juce::ZipFile& zip, const Record& record, const juce::File& target, const juce::String& shownName);
    Fault copyEntry (juce::InputStream& in, const juce::File& temporary, std::unique_ptr<juce::FileOutputStream>& out,
                     juce::int64 declared, juce::int64& taken);
    bool makeFolder (const juce::File& folder);
    void removeEmptyMadeFolders();

    juce::File irFolder;
    juce::String irFolderPath; // resolved
    CabinetRefusals& refusals;
    std::vector<char> buffer;
    juce::Array<juce::File> madeFolders;
    int entries = 0;
    juce::int64 bytes = 0;
    bool limitReached = false;
};
} // namespace meridian::face
