#pragma once

#include "resources/EditionKind.h"
#include "resources/FactoryIrTable.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace meridian
{
/** A factory response lookup: the bytes (owned by the cache, or null), their size, the
    table row, and whether the product's set includes the response. */
struct FactoryIr
{
    const void* data = nullptr;
    int size = 0;
    const FactoryIrRow* row = nullptr;
    bool wanted = false;
};

/** The factory responses of each product, read from its Factory folder once and kept for
    the cache's life, and the responses found later (by product key and index). Both belong to
    the folder they came from: when the folder a product resolves to changes, its lists are read
    from the new one (the earlier ones stay, so bytes handed out stay valid). A response file
    that is not a regular file or is over `UserIrStore::maxBytes` counts as missing. Any thread. */
class FactoryIrCache
{
public:
    using FolderForKey = std::function<juce::File (const juce::String& productKey)>;

    explicit FactoryIrCache (FolderForKey factoryFolderFor);

    /** The process-wide cache over `factoryFolder`. */
    static FactoryIrCache& shared();

    /** The response of a `cab_ir` choice (clamped to 0 … 30) for a product key. A response
        the set leaves out resolves to "RED GIANT" (29) as it is; a bass edition has none. */
    [[nodiscard]] FactoryIr find (const juce::String& productKey, EditionKind kind, int index);

    /** Keeps the bytes of a factory file that was missing when the lists were built (the
        first copy stays). */
    void addLateFound (const juce::String& productKey, int index, std::shared_ptr<const juce::MemoryBlock> bytes);

    /** Reads the file of response `index` from the product's Factory folder now and keeps it
        as late-found; false when it is absent, empty, not a regular file or too large. */
    bool preload (const juce::String& productKey, int index);

    /** Where the file of a row lies in the product's Factory folder (`factoryIrFile`), whether it
        is there or not. */
    [[nodiscard]] juce::File fileOf (const juce::String& productKey, const FactoryIrRow& row) const;
    /** "IRs/<category>/<file>" of a row. */
    [[nodiscard]] static juce::String pathOf (const FactoryIrRow& row);
    /** The row's file name ("01-cookie-monster.wav"). */
    [[nodiscard]] static juce::String nameOf (const FactoryIrRow& row);

private:
    struct Entry
    {
        std::shared_ptr<const juce::MemoryBlock> bytes;
        bool wanted = false;
    };
    using Entries = std::array<Entry, factoryIrCount>;

    const Entries& entriesFor (const juce::String& productKey, const juce::File& folder);

    FolderForKey folderFor;
    std::mutex listsLock;
    std::map<juce::String, std::unique_ptr<Entries>> lists; // by product key and folder
    std::mutex lateLock;
    std::map<std::pair<juce::String, int>, std::shared_ptr<const juce::MemoryBlock>> lateFound; // by key and folder, index
};

/** FactoryIrCache::shared().find. */
[[nodiscard]] FactoryIr factoryIrFor (const juce::String& productKey, EditionKind kind, int index);
} // namespace meridian
