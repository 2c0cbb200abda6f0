#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <mutex>

namespace quillmark::appkit
{
/** The per-product settings file ("settings.json" in the product's user folder): a JSON
    object read and rewritten whole under a cross-process lock. One store per product key and
    user folder, for the life of the process. A file that is there but not a settings object
    is kept aside as "settings.json.damaged" when it is first read, before any write; that and
    each failed write go to the product's problem log. Any thread. */
class SettingsStore
{
public:
    /** The store of a product key's user folder as it is now, made on its first request. */
    static SettingsStore& forProductKey (const juce::String& productKey);

    juce::File file() const;

    /** The parsed file, or a new empty object when it is missing, not a JSON object, not a
        regular file, unreadable or larger than `BoundedFile::settingsBytes`; such a file is
        first renamed to "settings.json.damaged" (replacing an earlier one). */
    juce::var readAll() const;

    /** One member of the file, or `defaultValue` when absent. */
    juce::var get (const juce::Identifier& key, const juce::var& defaultValue) const;

    /** Changes one member. Returns false when the lock was not taken within about 2 s or the
        file could not be written; the file then stays as it was. */
    bool set (const juce::Identifier& key, const juce::var& value) const;

    /** Lets `change` edit the object and writes it back beside the file, then renames it
        into place, so a failed write never leaves a half-written file. A file that exists but
        is not a JSON object `SettingsJson` reads (also one over `BoundedFile::settingsBytes`)
        is kept aside as `readAll` keeps it; when it cannot be moved, nothing is written. */
    bool update (const std::function<void (juce::DynamicObject&)>& change) const;

    /** "settings.json.damaged" when this store kept the file aside in this process, else a
        default `juce::File`. */
    juce::File keptAside() const;

    /** The two-level lock around one read or one update: a process-wide critical section
        (tried every 1 ms for 2 s), then the store's inter-process lock for the rest of it. */
    class Lock
    {
    public:
        explicit Lock (const SettingsStore& store);
        ~Lock();
        Lock (const Lock&) = delete;
        Lock& operator= (const Lock&) = delete;

        bool isHeld() const noexcept { return heldSection && heldFile; }

    private:
        const SettingsStore& store;
        bool heldSection = false;
        bool heldFile = false;
    };

    /** A store of "settings.json" in `userFolderToUse`, reporting to the problem log of
        `productKeyToLog` (none when empty). */
    explicit SettingsStore (const juce::File& userFolderToUse, const juce::String& productKeyToLog = {});

private:
    /** The file's object, or a new empty one; `damaged` when something other than a readable
        object is still in the file's place (a folder does not count): it could not be moved. */
    struct Contents
    {
        juce::var object;
        bool damaged = false;
    };
    /** Keeps a damaged file aside on the way. */
    Contents readUnlocked() const;

    juce::File folder;
    juce::String logKey;
    mutable juce::InterProcessLock fileLock;
    mutable std::mutex keptLock;
    mutable juce::File keptAs;           // guarded by keptLock
    mutable bool refusalLogged = false; // guarded by keptLock: a file that cannot be moved is logged once
};
} // namespace quillmark::appkit
