/*
 * Keeps the list of responses on offer, factory files first and user files after them, with a
 * content key per entry computed on demand. A rescan replaces the file list, the oversized list
 * and the factory count together and drops the remembered keys, because keys belong to positions.
 * Positions taken before a rescan therefore no longer hold after it.
 */
#include "cabinets/UserIrLibrary.h"

#include "cabinets/IrFileList.h"
#include "cabinets/IrReader.h"
#include "cabinets/UserIrFolder.h"
#include "cabinets/UserIrStore.h"
#include "resources/RefusalLog.h"
#include "resources/UserFolders.h"

#include <algorithm>

namespace meridian
{
namespace
{
/** Adds the candidates that would be listed but for their size. */
void addOversized (const juce::Array<juce::File>& candidates, juce::Array<juce::File>& into)
{
    for (const auto& file : candidates)
        if (hasIrFileName (file) && ! isListableIrFile (file))
            into.add (file);
}
} // namespace

void UserIrLibrary::rescan (const juce::String& productKey, bool usesCabinetSlots)
{
    if (usesCabinetSlots)
    {
        clear();
        return;
    }
    rescan (factoryFolder (productKey), productKey, userIrFolder (productKey));
    for (const auto& file : oversized)
        (void) RefusalLog::note (productKey, file, "larger than 8 MB (8,388,608 bytes)");
}

void UserIrLibrary::rescan (const juce::File& factory, const juce::String& setName, const juce::File& userFolder)
{
    factoryIrs = factory.getChildFile ("IRs");
    juce::Array<juce::File> candidates;
    for (const auto& entry : irSetEntries (factory, setName))
    {
        if (! entry.startsWith ("IRs/"))
            continue;
        const auto file = factoryIrFile (factory, entry);
        // An entry whose path leads out of the "IRs" folder, or whose file is missing, is dropped.
        if (file.isAChildOf (factoryIrs) && file.existsAsFile())
            candidates.add (file);
    }
    irFiles = listIrFiles (candidates, factoryIrs);
    // Must be taken before the user files are appended: this count alone marks where they begin.
    factoryIrCount = irFiles.size();
    oversized.clearQuick();
    addOversized (candidates, oversized);

    if (userFolder.isDirectory())
    {
        const auto below = filesBelow (userFolder);
        // The empty base makes user files sort by file name alone, whatever sub-folder they are
        // in.
        irFiles.addArray (listIrFiles (below, juce::File()));
        addOversized (below, oversized);
    }
    contentKeys.clear();
}

void UserIrLibrary::clear()
{
    irFiles.clear();
    oversized.clear();
    factoryIrCount = 0;
    contentKeys.clear();
}

juce::String UserIrLibrary::group (int position) const
{
    // Only factory positions have a group: with 5 factory files among 8, positions 5 to 7 give an
    // empty string.
    if (position < 0 || position >= std::min (irFiles.size(), factoryIrCount))
        return {};
    const auto parent = irFiles.getReference (position).getParentDirectory();
    if (! parent.isAChildOf (factoryIrs))
        return {};
    return currentFactoryIrGroup (parent.getRelativePathFrom (factoryIrs).replaceCharacter ('\\', '/'));
}

// Matches the key slots to the file list. New slots hold no value, which means not read yet, while
// an empty string means the read was tried and failed.
void UserIrLibrary::resizeKeys()
{
    contentKeys.resize (static_cast<std::size_t> (irFiles.size()));
}

juce::String UserIrLibrary::contentKey (int position)
{
    resizeKeys();
    if (position < 0 || position >= irFiles.size())
        return {};
    auto& slot = contentKeys[static_cast<std::size_t> (position)];
    // A failed read also fills the slot, so a missing or oversized file is not read again until a
    // rescan or setContentKey.
    if (! slot.has_value())
    {
        juce::MemoryBlock bytes;
        slot = readFileWithin (irFiles.getReference (position), UserIrStore::maxBytes, bytes)
                   ? userIrKey (bytes.getData(), bytes.getSize())
                   : juce::String();
    }
    return *slot;
}

void UserIrLibrary::setContentKey (int position, const juce::String& key)
{
    resizeKeys();
    if (position >= 0 && position < irFiles.size())
        contentKeys[static_cast<std::size_t> (position)] = key;
}
} // namespace meridian
