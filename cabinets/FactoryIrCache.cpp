/*
 * Looks up factory responses in two stores: lists built on the first request for a product and
 * folder, and files added later. `find` resolves the folder, asks the lists under listsLock and
 * turns to lateFound under lateLock only when a wanted response had no bytes. Neither store drops
 * or replaces an entry, so the raw pointers in a FactoryIr stay valid as long as the cache.
 */
#include "cabinets/FactoryIrCache.h"

#include "cabinets/IrReader.h"
#include "cabinets/UserIrStore.h"
#include "resources/UserFolders.h"

#include <algorithm>

namespace meridian
{
namespace
{
    // Indexes the entries directly, so it must stay below factoryIrCount.
    constexpr int redGiant = 29;

    // A string_view need not end in a null, so the length is passed along.
    juce::String text (std::string_view v) { return juce::String::fromUTF8 (v.data(), static_cast<int> (v.size())); }

    // A product's lists and late files belong to the folder they came from.
    juce::String placeOf (const juce::String& productKey, const juce::File& folder) { return productKey + "\n" + folder.getFullPathName(); }
} // namespace


// The function is called on each lookup and outside both locks, so it must bear calls from several
// threads at once.
FactoryIrCache::FactoryIrCache (FolderForKey factoryFolderFor) : folderFor (std::move (factoryFolderFor)) {}

FactoryIrCache& FactoryIrCache::shared()
{
    static FactoryIrCache cache ([] (const juce::String& key) { return factoryFolder (key); });
    return cache;
}

// The caller holds listsLock. The first call for a place reads its files under that lock, so other
// lookups wait; later calls return the stored list.
const FactoryIrCache::Entries& FactoryIrCache::entriesFor (const juce::String& productKey, const juce::File& folder)
{
    auto& slot = lists[placeOf (productKey, folder)];
    if (slot != nullptr)
        return *slot;

    auto entries = std::make_unique<Entries>();
    const auto set = folder == juce::File() ? juce::StringArray() : irSetEntries (folder, productKey);
    for (int i = 0; i < factoryIrCount; ++i)
    {
        const auto& row = factoryIrTable[static_cast<std::size_t> (i)];
        const auto path = pathOf (row);
        const bool listed = set.contains (path, false);
        auto& entry = (*entries)[static_cast<std::size_t> (i)];
        // With no set at all, as for an empty folder, every response counts as wanted but has no
        // bytes.
        entry.wanted = listed || set.isEmpty();
        if (! listed)
            continue;
        const auto file = factoryIrFile (folder, path);
        auto bytes = std::make_shared<juce::MemoryBlock>();
        // A failed read leaves the entry wanted without bytes, the state that sends `find` to the
        // late files.
        if (readFileWithin (file, UserIrStore::maxBytes, *bytes) && bytes->getSize() > 0)
            entry.bytes = std::move (bytes);
    }
    // Stored only when complete, so an exception on the way leaves the slot null and the next call
    // builds it again.
    slot = std::move (entries);
    return *slot;
}

FactoryIr FactoryIrCache::find (const juce::String& productKey, EditionKind kind, int index)
{
    index = std::clamp (index, 0, factoryIrCount - 1);
    if (kind == EditionKind::bass)
        return {};

    const auto view = [] (const Entry& entry, int row)
    {
        FactoryIr result;
        result.row = factoryIrRow (row);
        result.wanted = entry.wanted;
        if (entry.bytes != nullptr)
        {
            result.data = entry.bytes->getData();
            result.size = static_cast<int> (entry.bytes->getSize());
        }
        return result;
    };

    // Resolved once, so both stores are asked about the same folder.
    const auto folder = folderFor (productKey);
    FactoryIr result;
    bool lookLate = false;
    {
        const std::lock_guard<std::mutex> lock (listsLock);
        const auto& entries = entriesFor (productKey, folder);
        const auto& entry = entries[static_cast<std::size_t> (index)];
        if (entry.bytes != nullptr)
            return view (entry, index);
        // The fallback brings its own row and `wanted` flag, and lateFound is not asked for it.
        if (! entry.wanted)
            return view (entries[redGiant], redGiant);
        result = view (entry, index);
        lookLate = true;
    }
    if (lookLate)
    {
        // Taken after listsLock is released; the two are never held together, so they cannot
        // deadlock.
        const std::lock_guard<std::mutex> lock (lateLock);
        const auto it = lateFound.find ({ placeOf (productKey, folder), index });
        if (it != lateFound.end() && it->second != nullptr)
        {
            result.data = it->second->getData();
            result.size = static_cast<int> (it->second->getSize());
        }
    }
    return result;
}

void FactoryIrCache::addLateFound (const juce::String& productKey, int index, std::shared_ptr<const juce::MemoryBlock> bytes)
{
    // An index without a row is refused here, whereas `find` clamps it.
    if (bytes == nullptr || bytes->getSize() == 0 || factoryIrRow (index) == nullptr)
        return;
    const auto place = placeOf (productKey, folderFor (productKey));
    const std::lock_guard<std::mutex> lock (lateLock);
    // emplace leaves an existing entry alone; replacing it could free bytes that `find` has
    // already handed out.
    lateFound.emplace (std::make_pair (place, index), std::move (bytes));
}

bool FactoryIrCache::preload (const juce::String& productKey, int index)
{
    const auto* row = factoryIrRow (index);
    const auto folder = folderFor (productKey);
    if (row == nullptr || folder == juce::File())
        return false;
    const auto file = factoryIrFile (folder, pathOf (*row));
    auto bytes = std::make_shared<juce::MemoryBlock>();
    if (! readFileWithin (file, UserIrStore::maxBytes, *bytes) || bytes->getSize() == 0)
        return false;
    // True means the file was readable now. `find` still prefers bytes from the lists or an
    // earlier late copy.
    addLateFound (productKey, index, std::move (bytes));
    return true;
}

juce::File FactoryIrCache::fileOf (const juce::String& productKey, const FactoryIrRow& row) const
{
    return factoryIrFile (folderFor (productKey), pathOf (row));
}

juce::String FactoryIrCache::pathOf (const FactoryIrRow& row) { return factoryIrPath (text (row.category), text (row.fileName)); }

juce::String FactoryIrCache::nameOf (const FactoryIrRow& row) { return text (row.fileName); }

FactoryIr factoryIrFor (const juce::String& productKey, EditionKind kind, int index)
{
    return FactoryIrCache::shared().find (productKey, kind, index);
}
} // namespace meridian
