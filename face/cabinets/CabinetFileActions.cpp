/*
 * Renames, trashes and copies out cabinet files in two halves: a key handler picks the cabinet in
 * use and asks, then the answer's callback calls the public method that does the work. The
 * callbacks carry the file and not its list position, so rename and remove look the position up
 * again when the answer arrives. Both also need the file to be a user entry of the list and a real
 * file under the IR folder. A rename or removal that succeeds is followed by a rescan before the
 * host is told.
 */
#include "face/cabinets/CabinetFileActions.h"

#include "appkit/SettingsStore.h"
#include "cabinets/IrFileNames.h"
#include "cabinets/UserIrFolder.h"
#include "face/cabinets/CabinetChooser.h"
#include "face/cabinets/CabinetImport.h"
#include "face/cabinets/CabinetImportHost.h"
#include "face/cabinets/CabinetNames.h"
#include "face/cabinets/FreedesktopTrash.h"
#include "processor/AmpProcessor.h"
#include "processor/channels/Channels.h"
#include "resources/ChannelTreeKeys.h"
#include "resources/SettingsKeys.h"

#include <algorithm>

namespace meridian::face
{
CabinetFileActions::CabinetFileActions (AmpProcessor& processorIn, channels::Channels& channelsIn, CabinetImportHost& hostIn,
                                        CabinetChooser& chooserIn)
    : processor (processorIn), channels (channelsIn), host (hostIn), chooser (chooserIn)
{
}

void CabinetFileActions::renameCab()
{
    const int index = channels.userIrIndex();
    if (! isUserEntry (index))
        return;
    const auto file = channels.irLibrary.files()[index];
    host.askForText ("Rename the cabinet", file.getFileNameWithoutExtension(),
                     [self = juce::WeakReference<CabinetFileActions> (this), file] (const juce::String& text)
    {
        if (self != nullptr)
            (void) self->rename (file, text);
    });
}

void CabinetFileActions::removeCab()
{
    const int index = channels.userIrIndex();
    if (! isUserEntry (index))
        return;
    const auto file = channels.irLibrary.files()[index];
    host.askToConfirm ("Remove the cabinet?", irDisplayName (file) + "\n\nIts file goes to the Trash.", "Remove",
                       [self = juce::WeakReference<CabinetFileActions> (this), file]
    {
        if (self != nullptr)
            (void) self->remove (file);
    });
}

void CabinetFileActions::saveCab()
{
    const int index = channels.userIrIndex();
    // Only the bounds are tested here, not isUserEntry, so factory cabinets can be saved too.
    if (index < 0 || index >= channels.irLibrary.files().size())
        return;
    const auto cabinet = channels.irLibrary.files()[index];
    const auto key = processor.getProduct().keyText();
    chooser.chooseToSave (suggestedSaveFile (CabinetImport::chooserFolder (key), key, cabinet), "*" + cabinet.getFileExtension(),
                          [self = juce::WeakReference<CabinetFileActions> (this), cabinet] (const juce::File& chosen)
    {
        if (self != nullptr && chosen != juce::File())
            (void) self->saveTo (cabinet, chosen);
    });
}

juce::File CabinetFileActions::suggestedSaveFile (const juce::File& folder, const juce::String& productKey, const juce::File& cabinet)
{
    return folder.getChildFile (productKey + "-IR-" + displayStem (cabinet) + cabinet.getFileExtension());
}

bool CabinetFileActions::rename (const juce::File& file, const juce::String& text)
{
    auto& history = processor.getHistory();
    history.beginTransaction();
    // renameInside has several early returns; as a separate call, each of them still reaches
    // endTransaction.
    const bool renamed = renameInside (file, text);
    history.endTransaction();
    if (renamed)
        host.cabinetsChanged();
    else
        host.showRefusal ("Not renamed", text + "\n\nThere is a cabinet of that name already, or the file would not move.");
    return renamed;
}

bool CabinetFileActions::renameInside (const juce::File& file, const juce::String& text)
{
    const int index = indexOfFile (file);
    // The list and the disk may both have changed while the prompt was open, so position and file
    // are tested afresh.
    if (! isUserEntry (index) || ! isMovableUserFile (file))
        return false;
    const auto typed = cleanCabinetName (text.trim());
    // A typed extension is dropped and the file's own is put back: for Room.aif, both "Hall" and
    // "Hall.wav" give Hall.aif. Only the part after the last dot goes.
    const auto base = (typed.containsChar ('.') ? typed.upToLastOccurrenceOf (".", false, false) : typed).trim();
    if (! isUsableCabinetName (base))
        return false;
    auto target = file.getSiblingFile (cleanCabinetName (base + file.getFileExtension()));
    if (target.getFullPathName().equalsIgnoreCase (file.getFullPathName()))
        target = file; // the same name: nothing moves, nothing is re-pointed
    // Cleaning the joined name may shorten or alter it, so the resulting stem is tested again.
    if (! isUsableCabinetName (target.getFileNameWithoutExtension()))
        return false;

    // Old name and live state are taken while index still matches the list; after the rescan below
    // the same number may mean another file.
    const auto oldName = file.getFileNameWithoutExtension();
    const bool isLive = channels.userIrIndex() == index;
    if (target != file)
    {
        // moveFileTo replaces an existing destination, so the exists() test is what keeps another
        // cabinet from being overwritten.
        if (target.exists() || ! file.moveFileTo (target))
            return false;
    }
    repointChannels (index, oldName, target.getFileNameWithoutExtension());
    if (isLive)
        channels.recordUserIrFile (target);
    channels.rescanIrFiles();
    return true;
}

// With a "Room" at positions 3 and 9, a channel that stored "Room" plays 3. Renaming 9 therefore
// changes no channel, while renaming 3 updates each snapshot that stored "Room".
void CabinetFileActions::repointChannels (int index, const juce::String& oldName, const juce::String& newName)
{
    // A channel remembers its cabinet by name and plays the first list entry of that name, so
    // it follows only when that entry is the renamed file (the list has not been rescanned yet).
    if (oldName == newName || channels.irPositionNamed (oldName) != index)
        return;
    auto tree = channels.existingChannelTree();
    // A ValueTree is a handle onto a shared node, so setting the property through this copied
    // child changes the tree itself.
    for (auto child : tree)
        if (child.hasType (keys::snapshotType) && child.getProperty (keys::snapshotCabinet).toString() == oldName)
            child.setProperty (keys::snapshotCabinet, newName, nullptr);
}

bool CabinetFileActions::remove (const juce::File& file)
{
    const int index = indexOfFile (file);
    if (! isUserEntry (index) || ! isMovableUserFile (file))
        return false;
    if (! FreedesktopTrash::moveToTrash (file))
    {
        host.showRefusal ("Not removed", irDisplayName (file) + "\n\nThe file would not move to the Trash.");
        return false;
    }
    channels.rescanIrFiles();
    host.cabinetsChanged();
    const int count = channels.irLibrary.files().size();
    if (count == 0)
        return true;
    // With 8 files, removing position 7 leaves 7, so min (7, 6) selects 6; removing position 3
    // keeps 3, where the following entry now sits.
    const int next = std::min (index, count - 1);
    if (next != channels.userIrIndex())
        (void) channels.loadIrFile (next);
    host.refreshChannelFace();
    return true;
}

// The folder is stored before the copy is tried, so chooserFolder can return it next time even
// when the copy fails.
bool CabinetFileActions::saveTo (const juce::File& cabinet, const juce::File& destination)
{
    (void) quillmark::appkit::SettingsStore::forProductKey (processor.getProduct().keyText())
        .set (consoleKeys::cab_folder, destination.getParentDirectory().getFullPathName());
    if (cabinet.copyFileTo (destination))
        return true;
    host.showRefusal ("Not saved", destination.getFullPathName());
    return false;
}

// Paths are compared without regard to case; the -1 for a file no longer listed makes isUserEntry
// fail in the callers.
int CabinetFileActions::indexOfFile (const juce::File& file) const
{
    const auto& files = channels.irLibrary.files();
    for (int i = 0; i < files.size(); ++i)
        if (files.getReference (i).getFullPathName().equalsIgnoreCase (file.getFullPathName()))
            return i;
    return -1;
}

// Factory entries come first in the list and user files follow. With 20 factory entries among 23
// files, positions 20 to 22 pass.
bool CabinetFileActions::isUserEntry (int index) const
{
    return index >= channels.irLibrary.factoryCount() && index < channels.irLibrary.files().size();
}

bool CabinetFileActions::isMovableUserFile (const juce::File& file) const
{
    const auto folder = userIrFolder (processor.getProduct().keyText());
    return file.existsAsFile() && file != folder && file.isAChildOf (folder);
}
} // namespace meridian::face
