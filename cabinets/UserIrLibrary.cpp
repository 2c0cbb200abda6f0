#include "cabinets/UserIrLibrary.h"

#include "cabinets/IrFileList.h"
#include "cabinets/IrReader.h"
#include "cabinets/UserIrFolder.h"
#include "cabinets/UserIrStore.h"
#include "resources/UserFolders.h"

#include <algorithm>

namespace meridian
{
void UserIrLibrary::rescan (const juce::String& productKey, bool usesCabinetSlots)
{
    if (usesCabinetSlots)
    {
        clear();
        return;
    }
    rescan (factoryFolder (productKey), productKey, userIrFolder (productKey));
}

void UserIrLibrary::rescan (const juce::File& factory, const juce::String& setName, const juce::File& userFolder)
{
    factoryIrs = factory.getChildFile ("IRs");
    juce::Array<juce::File> candidates;
    for (const auto& entry : irSetEntries (factory, setName))
    {
        if (! entry.startsWith ("IRs/"))
            continue;
        const auto file = factory.getChildFile (entry);
        if (file.isAChildOf (factoryIrs) && file.existsAsFile())
            candidates.add (file);
    }
    irFiles = listIrFiles (candidates, factoryIrs);
    factoryIrCount = irFiles.size();

    if (userFolder.isDirectory())
        irFiles.addArray (listIrFiles (filesBelow (userFolder), juce::File()));
    contentKeys.clear();
}

void UserIrLibrary::clear()
{
    irFiles.clear();
    factoryIrCount = 0;
    contentKeys.clear();
}

juce::String UserIrLibrary::group (int position) const
{
    if (position < 0 || position >= std::min (irFiles.size(), factoryIrCount))
        return {};
    const auto parent = irFiles.getReference (position).getParentDirectory();
    if (! parent.isAChildOf (factoryIrs))
        return {};
    return parent.getRelativePathFrom (factoryIrs).replaceCharacter ('\\', '/');
}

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
