/*
 * Takes paths from a drop or the chooser through one function, addCabinets, which brings each
 * accepted item into the IR folder by its kind: audio file, folder or zip archive. Refusals from
 * audio files and archives gather in one Outcome. The cabinet list is copied beforehand and
 * compared after the rescan, so the list decides what counts as new, not the copying. In drawn
 * mode the drag test, the chooser and the import all do nothing.
 */
#include "face/cabinets/CabinetImport.h"

#include "appkit/SettingsStore.h"
#include "cabinets/IrFolderCopy.h"
#include "cabinets/UserIrFolder.h"
#include "cabinets/UserIrStore.h"
#include "face/cabinets/CabinetArchive.h"
#include "face/cabinets/CabinetChooser.h"
#include "face/cabinets/CabinetFileCheck.h"
#include "face/cabinets/CabinetImportHost.h"
#include "processor/AmpProcessor.h"
#include "processor/channels/Channels.h"
#include "resources/SettingsKeys.h"

namespace meridian::face
{
namespace
{
    // The separator added to the root keeps sibling folders apart: with root /ir, /ir/a.wav is
    // inside but /ir2/a.wav is not.
    bool isInsideIgnoringCase (const juce::File& item, const juce::File& folder)
    {
        const auto path = item.getFullPathName();
        const auto root = folder.getFullPathName();
        return path.equalsIgnoreCase (root) || path.startsWithIgnoreCase (root + juce::File::getSeparatorString());
    }

    bool isAudioName (const juce::File& file)
    {
        return file.hasFileExtension ("wav;aif;aiff") && ! file.getFileName().startsWithChar ('.');
    }

    bool listHolds (const juce::Array<juce::File>& list, const juce::File& file)
    {
        for (const auto& entry : list)
            if (entry.getFullPathName().equalsIgnoreCase (file.getFullPathName()))
                return true;
        return false;
    }
} // namespace

CabinetImport::CabinetImport (AmpProcessor& processorIn, channels::Channels& channelsIn, CabinetImportHost& hostIn, CabinetChooser& chooserIn)
    : processor (processorIn), channels (channelsIn), host (hostIn), chooser (chooserIn)
{
}

bool CabinetImport::isCabinetDrop (const juce::File& file)
{
    if (file.isDirectory())
        return true;
    return isAudioName (file) || file.hasFileExtension ("zip");
}

bool CabinetImport::isInterestedInFileDrag (const juce::StringArray& files) const
{
    if (isDrawnMode())
        return false;
    // One acceptable item is enough to show interest; addCabinets later passes over the others one
    // by one.
    for (const auto& path : files)
        if (juce::File::isAbsolutePath (path) && isCabinetDrop (juce::File (path)))
            return true;
    return false;
}

juce::File CabinetImport::chooserFolder (const juce::String& productKey)
{
    const auto stored = quillmark::appkit::SettingsStore::forProductKey (productKey).get (consoleKeys::cab_folder, "").toString();
    // The text is tested before a File is built from it, since juce::File expects an absolute
    // path.
    if (juce::File::isAbsolutePath (stored) && juce::File (stored).isDirectory())
        return juce::File (stored);
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    return documents.isDirectory() ? documents : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

void CabinetImport::chooseCabsToAdd()
{
    if (isDrawnMode())
        return;
    chooser.chooseToAdd (chooserFolder (processor.getProduct().keyText()),
                         [self = juce::WeakReference<CabinetImport> (this)] (const juce::Array<juce::File>& chosen)
    {
        if (self == nullptr || chosen.isEmpty())
            return;
        juce::StringArray paths;
        for (const auto& file : chosen)
            paths.add (file.getFullPathName());
        (void) self->addCabinets (paths);
    });
}

CabinetImport::Outcome CabinetImport::addCabinets (const juce::StringArray& paths)
{
    Outcome outcome;
    if (isDrawnMode())
        return outcome;
    // This must stay a copy and not a reference: the rescan renews the library's list, and new
    // entries are found by comparing against this one.
    const auto earlier = channels.irLibrary.files();
    const auto irFolder = userIrFolder (processor.getProduct().keyText());
    // One extractor serves the whole loop, so its entry and byte limits add up over all archives
    // of the import. It keeps a reference to outcome.refusals, which has to outlive it.
    CabinetArchive archives (irFolder, outcome.refusals);

    for (const auto& path : paths)
    {
        if (! juce::File::isAbsolutePath (path))
            continue;
        const juce::File item (path);
        if (isInsideIgnoringCase (item, irFolder))
            continue;
        // The existsAsFile test lets a folder named like Room.wav fall through to the folder
        // branch.
        if (item.existsAsFile() && isAudioName (item))
            addAudioFile (item, irFolder, outcome.refusals);
        else if (item.isDirectory())
            (void) copyIrFolder (item, uniqueTarget (irFolder, item.getFileName()));
        else if (item.existsAsFile() && item.hasFileExtension ("zip"))
            (void) archives.extract (item);
    }

    channels.rescanIrFiles();
    const auto& now = channels.irLibrary.files();
    for (int i = channels.irLibrary.factoryCount(); i < now.size(); ++i)
        if (! listHolds (earlier, now.getReference (i)))
        {
            // firstNew is a position in the rescanned list, not the order of import: if new files
            // land at 21 and 24, added ends at 2 and firstNew at 21.
            if (outcome.added++ == 0)
                outcome.firstNew = i;
        }
    host.cabinetsChanged();
    if (outcome.firstNew >= 0)
    {
        // Loading is skipped when the current index already equals firstNew, yet the cabinet is
        // still switched on below.
        if (outcome.firstNew < now.size() && outcome.firstNew != channels.userIrIndex())
            (void) channels.loadIrFile (outcome.firstNew);
        channels.setCabinetOn (true);
        host.refreshChannelFace();
    }
    if (! outcome.refusals.isEmpty())
        host.showRefusal ("Not added", outcome.refusals.message());
    return outcome;
}

void CabinetImport::addAudioFile (const juce::File& file, const juce::File& irFolder, CabinetRefusals& refusals)
{
    // The size is tested before the file is opened, and the else-if chain puts a file in at most
    // one refusal list. A file of exactly maxBytes passes.
    if (file.getSize() > static_cast<juce::int64> (UserIrStore::maxBytes))
        refusals.tooLarge.add (file.getFileName());
    else if (! isPlayableCabinetFile (file))
        refusals.unreadable.add (file.getFileName());
    else if (! file.copyFileTo (uniqueTarget (irFolder, file.getFileName())))
        refusals.notCopied.add (file.getFileName());
}

bool CabinetImport::isDrawnMode() const
{
    return channels.def.usesCabinetSlots;
}
} // namespace meridian::face
