/*
 * Copies the entries of a zip archive that are named as WAV or AIFF audio into files below the IR
 * folder and notes what it refuses. Entries are first filtered and their names cleaned, then one
 * destination is chosen for them together. Each is copied to a hidden temporary file and moved to
 * its final name only once it is complete and found playable. The entry and byte totals and the
 * limit flag live in the object, so the limits span the archives given to it one after another.
 */
#include "face/cabinets/CabinetArchive.h"

#include "cabinets/IrFileList.h"
#include "cabinets/IrFolderCopy.h"
#include "face/cabinets/CabinetFileCheck.h"
#include "face/cabinets/CabinetNames.h"
#include "resources/FolderListing.h"
#include "resources/Utf8.h"

#include <cstring>
#include <memory>

namespace meridian::face
{
namespace
{
    bool hasAudioEnding (const juce::String& name)
    {
        const auto lower = name.toLowerCase();
        return lower.endsWith (".wav") || lower.endsWith (".aif") || lower.endsWith (".aiff");
    }

    // The framework turns a name that is not UTF-8 into other text; its raw form still ends as
    // an audio file's would.
    bool hasAudioEndingBytes (const char* raw)
    {
        const auto length = std::strlen (raw);
        for (const char* ending : { ".wav", ".aif", ".aiff" })
        {
            const auto n = std::strlen (ending);
            if (length >= n && juce::String (raw + length - n).equalsIgnoreCase (ending))
                return true;
        }
        return false;
    }

    // Backslashes separate too: "a\b/c.wav" gives a, b and c.wav. Empty parts are kept for the
    // caller to judge.
    juce::StringArray splitAtSlashes (const juce::String& name)
    {
        juce::StringArray parts;
        const auto path = name.replaceCharacter ('\\', '/');
        int start = 0;
        for (int slash = path.indexOfChar ('/'); slash >= 0; slash = path.indexOfChar (start, '/'))
        {
            parts.add (path.substring (start, slash));
            start = slash + 1;
        }
        parts.add (path.substring (start));
        return parts;
    }

    bool startsAsAudio (const char* bytes, int size)
    {
        return size >= 4 && (std::memcmp (bytes, "RIFF", 4) == 0 || std::memcmp (bytes, "FORM", 4) == 0);
    }

    juce::File hiddenSibling (const juce::File& target)
    {
        for (;;)
        {
            // Being in the target's own folder lets the finished file be renamed into place, and
            // the target's extension stays on the name the playable check sees.
            const auto candidate = target.getSiblingFile (".import-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())
                                                          + target.getFileExtension());
            if (! candidate.exists())
                return candidate;
        }
    }
} // namespace

CabinetArchive::CabinetArchive (const juce::File& irFolderIn, CabinetRefusals& refusalsIn)
    : irFolder (irFolderIn), irFolderPath (resolvedPath (irFolderIn)), refusals (refusalsIn), buffer (static_cast<std::size_t> (bufferBytes))
{
}

juce::Array<juce::File> CabinetArchive::extract (const juce::File& archive)
{
    juce::Array<juce::File> written;
    if (irFolderPath.isEmpty())
        return written;
    if (limitReached)
    {
        refusals.cutShort.addIfNotAlreadyThere (archive.getFileName());
        return written;
    }
    juce::ZipFile zip (archive);
    // A file that cannot be read as a zip also shows no entries, so both cases are reported alike.
    if (zip.getNumEntries() == 0)
    {
        refusals.unreadable.add (archive.getFileName());
        return written;
    }
    const auto kept = records (zip, archive.getFileName());
    if (kept.empty())
        return written;

    bool commonTop = false;
    const auto destination = uniqueTarget (irFolder, destinationName (kept, archive, commonTop));
    for (const auto& record : kept)
    {
        // Tested before an entry is taken, so an archive whose last entry just meets a limit is
        // not reported as cut short.
        if (entries >= mostEntries || bytes >= mostBytes)
            limitReached = true;
        if (limitReached)
        {
            refusals.cutShort.addIfNotAlreadyThere (archive.getFileName());
            break;
        }
        auto target = destination;
        // When the entries share a top folder the destination already stands for it:
        // "Pack/a/x.wav" goes to a/x.wav below the destination.
        for (int p = commonTop ? 1 : 0; p < record.parts.size(); ++p)
            target = target.getChildFile (record.parts[p]);
        if (! makeFolder (target.getParentDirectory()))
            continue;
        // Two entries may clean to one name; the second gets a name of its own.
        target = uniqueTarget (target.getParentDirectory(), target.getFileName());
        // Counted before the outcome is known, so refused entries use up the limit too.
        ++entries;
        const auto outcome = write (zip, record, target, record.parts.joinIntoString ("/"));
        if (outcome == Written::done)
            written.add (target);
        else if (outcome == Written::limitReached)
            refusals.cutShort.addIfNotAlreadyThere (archive.getFileName());
    }
    removeEmptyMadeFolders();
    return written;
}

std::vector<CabinetArchive::Record> CabinetArchive::records (const juce::ZipFile& zip, const juce::String& archiveName)
{
    std::vector<Record> kept;
    for (int e = 0; e < zip.getNumEntries(); ++e)
    {
        const auto* entry = zip.getEntry (e);
        if (entry == nullptr || entry->isSymbolicLink)
            continue;
        const char* raw = entry->filename.toRawUTF8();
        if (! isValidUtf8 (raw))
        {
            if (hasAudioEndingBytes (raw))
                refusals.unreadable.add (archiveName + ", entry " + juce::String (e + 1) + " (its name is not readable text)");
            continue;
        }
        if (entry->filename.endsWithChar ('/') || ! hasAudioEnding (entry->filename))
            continue;
        Record record { e, {} };
        for (const auto& part : splitAtSlashes (entry->filename))
        {
            const auto cleaned = cleanCabinetName (part);
            // One unusable part drops the whole entry, since leaving out the part alone would put
            // the file on another path. A split name has at least one part, so an empty list marks
            // a dropped entry.
            if (! isUsableCabinetName (cleaned))
            {
                record.parts.clear();
                break;
            }
            record.parts.add (cleaned);
        }
        if (! record.parts.isEmpty())
            kept.push_back (std::move (record));
    }
    return kept;
}

juce::String CabinetArchive::destinationName (const std::vector<Record>& kept, const juce::File& archive, bool& commonTop) const
{
    // `kept` must not be empty. One entry with no folder, or with a different first part, ends the
    // sharing: "Pack/a.wav" with "b.wav" has no common top.
    const auto& top = kept.front().parts[0];
    commonTop = true;
    for (const auto& record : kept)
        if (record.parts.size() < 2 || record.parts[0] != top)
            commonTop = false;
    if (commonTop)
        return top;
    const auto name = cleanCabinetName (archive.getFileName().dropLastCharacters (4));
    return isUsableCabinetName (name) ? name : juce::String ("Archive");
}

CabinetArchive::Written CabinetArchive::write (juce::ZipFile& zip, const Record& record, const juce::File& target, const juce::String& shownName)
{
    const auto declared = zip.getEntry (record.index)->uncompressedSize;
    if (declared > largestEntryBytes)
    {
        refusals.tooLarge.add (shownName);
        return Written::refused;
    }
    std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (record.index));
    if (stream == nullptr)
        return Written::skipped;

    const auto temporary = hiddenSibling (target);
    juce::int64 taken = 0;
    // The output stream lives in the scope below, so the file is closed before it is checked,
    // moved or deleted; Windows can refuse these on an open file.
    Fault fault = Fault::none;
    {
        std::unique_ptr<juce::FileOutputStream> out;
        fault = copyEntry (*stream, temporary, out, declared, taken);
        if (fault == Fault::cannotOpen)
            return Written::skipped;
        if (out != nullptr)
        {
            // Flushing brings out a failure of the last buffered bytes, such as a full disk, while
            // it can still be seen.
            out->flush();
            if (fault == Fault::none && out->getStatus().failed())
                fault = Fault::notCopied;
        }
    }
    // An entry that ends short of its declared size shows up here, as `copyEntry` takes any end of
    // data for a normal one.
    if (fault == Fault::none && (taken != declared || ! isPlayableCabinetFile (temporary)))
        fault = Fault::unreadable;
    if (fault == Fault::none && ! temporary.moveFileTo (target))
        fault = Fault::notCopied;
    if (fault == Fault::none)
        return Written::done;

    (void) temporary.deleteFile();
    // The entry itself is not at fault, so its name is not listed; `extract` notes the archive as
    // cut short and stops at its next turn.
    if (fault == Fault::limit)
    {
        limitReached = true;
        return Written::limitReached;
    }
    (fault == Fault::unreadable ? refusals.unreadable : refusals.notCopied).add (shownName);
    return Written::refused;
}

CabinetArchive::Fault CabinetArchive::copyEntry (juce::InputStream& in, const juce::File& temporary, std::unique_ptr<juce::FileOutputStream>& out,
                                                 juce::int64 declared, juce::int64& taken)
{
    for (;;)
    {
        const int n = in.read (buffer.data(), bufferBytes);
        if (n <= 0)
            return Fault::none;
        // An entry that outgrows the size its header gave (at most 8 MiB by now) or does not
        // start as WAV or AIFF is damaged or a bomb: it is left at once, before a file is made.
        if (taken + n > declared || (taken == 0 && ! startsAsAudio (buffer.data(), n)))
            return Fault::unreadable;
        if (bytes + n > mostBytes)
            return Fault::limit;
        if (out == nullptr)
        {
            out = std::make_unique<juce::FileOutputStream> (temporary, static_cast<std::size_t> (bufferBytes));
            if (out->failedToOpen())
                return Fault::cannotOpen;
        }
        if (! out->write (buffer.data(), static_cast<std::size_t> (n)))
            return Fault::notCopied;
        taken += n;
        // The total keeps the bytes of entries that are deleted later, so it bounds the work done
        // and not just the files kept.
        bytes += n;
    }
}

bool CabinetArchive::makeFolder (const juce::File& folder)
{
    // An existing folder may be a link that leads out of the IR folder, so its resolved path is
    // what counts.
    if (folder.isDirectory())
        return isWithin (resolvedPath (folder), irFolderPath);
    // Parents are made one by one, so each new folder is recorded and can be removed again. The
    // climb ends at an existing folder; a missing IR folder is not made, as it is not its own
    // child.
    if (! folder.isAChildOf (irFolder) || ! makeFolder (folder.getParentDirectory()))
        return false;
    if (! folder.createDirectory())
        return false;
    madeFolders.add (folder);
    return isWithin (resolvedPath (folder), irFolderPath);
}

void CabinetArchive::removeEmptyMadeFolders()
{
    // Deepest first: a folder was always made after its parent.
    for (int i = madeFolders.size(); --i >= 0;)
    {
        const auto& folder = madeFolders.getReference (i);
        // A removed child can leave its parent empty, and the parent comes later in this loop.
        if (folder.isDirectory() && FolderListing::children (folder, juce::File::findFilesAndDirectories).isEmpty())
            (void) folder.deleteFile();
    }
    madeFolders.clear();
}
} // namespace meridian::face
