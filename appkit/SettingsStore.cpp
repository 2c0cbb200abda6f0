/*
 * Keeps a product's settings as one JSON object in a file that several threads and processes may
 * use. Nothing is cached: a read parses the file anew, and a change reads, alters and writes it
 * back under one lock. That lock joins a section shared by the stores of this process with a named
 * lock between processes, taken in that order. A damaged file is renamed before a new one is
 * written; if the rename fails, updates are refused.
 */
#include "appkit/SettingsStore.h"

#include "appkit/DamagedFileGuard.h"
#include "appkit/SaveFailure.h"
#include "appkit/SettingsJson.h"
#include "appkit/WholeFile.h"
#include "resources/BoundedFile.h"
#include "resources/ProblemLog.h"
#include "resources/UserFolders.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace quillmark::appkit
{
namespace
{
juce::CriticalSection& sharedSection()
{
    static juce::CriticalSection section;
    return section;
}

// Other processes must arrive at the same name for the same file. Lower-casing lets paths that
// differ only in case share a lock, at worst waiting for each other needlessly.
juce::String lockNameFor (const juce::File& file)
{
    return "quillmark.settings." + juce::String::toHexString (file.getFullPathName().toLowerCase().hashCode64());
}

// A file that was read in full yet reaches this point failed as JSON, which the last line says.
juce::String whyDamaged (meridian::BoundedFile::Outcome outcome)
{
    using Outcome = meridian::BoundedFile::Outcome;
    switch (outcome)
    {
        case Outcome::failed: return "it cannot be read";
        case Outcome::notRegular: return "not a regular file";
        case Outcome::tooLarge: return "too large for a settings file";
        case Outcome::read:
        case Outcome::missing: break;
    }
    return "not a JSON settings object";
}
} // namespace

SettingsStore::SettingsStore (const juce::File& userFolderToUse, const juce::String& productKeyToLog)
    : folder (userFolderToUse), logKey (productKeyToLog), fileLock (lockNameFor (file()))
{
}

SettingsStore& SettingsStore::forProductKey (const juce::String& productKey)
{
    static std::mutex registryLock;
    static std::map<std::string, std::unique_ptr<SettingsStore>> registry;

    // Keyed by the folder too: it follows HOME and XDG_CONFIG_HOME, and a store once handed out
    // is never replaced.
    const auto folder = meridian::userFolder (productKey);
    // Held over both the lookup and the creation, so two threads asking at once get the same
    // store.
    const std::lock_guard<std::mutex> guard (registryLock);
    auto& entry = registry[folder.getFullPathName().toStdString()];
    if (entry == nullptr)
        entry = std::make_unique<SettingsStore> (folder, productKey);
    return *entry;
}

juce::File SettingsStore::file() const { return folder.getChildFile ("settings.json"); }

// The caller takes the `Lock` first. Though const, this may rename the file and record where it
// went. The returned object is never null: a missing, damaged or unusable file gives an empty one.
SettingsStore::Contents SettingsStore::readUnlocked() const
{
    using Outcome = meridian::BoundedFile::Outcome;
    const auto f = file();
    const auto read = meridian::BoundedFile::read (f, meridian::BoundedFile::settingsBytes);
    if (read.isRead())
    {
        // An array also counts as an object to the framework, but holds no properties.
        const auto parsed = SettingsJson::parse (meridian::BoundedFile::textOf (read));
        if (parsed.getDynamicObject() != nullptr)
            return { parsed, false };
    }
    // Covers a file that could not be read as well as one that was read but holds no JSON object.
    // A folder in the file's place is not moved.
    const bool damaged = read.outcome != Outcome::missing && ! f.isDirectory();
    if (! damaged)
        return { juce::var (new juce::DynamicObject()), false };

    // Kept whole before anything can write over it; a rename, so that a file that cannot be
    // read, a pipe or a device is kept as it is.
    const auto kept = keepAside (f);
    bool isFirstRefusal = false;
    {
        // A lock of its own lets `keptAside` answer without waiting for file work in progress.
        const std::lock_guard<std::mutex> guard (keptLock);
        if (kept != juce::File())
            keptAs = kept;
        else
            isFirstRefusal = ! std::exchange (refusalLogged, true);
    }
    if (logKey.isNotEmpty() && kept != juce::File())
        meridian::ProblemLog::keptAside (logKey, f, kept, whyDamaged (read.outcome));
    else if (logKey.isNotEmpty() && isFirstRefusal)
        meridian::ProblemLog::fileRefused (logKey, f, whyDamaged (read.outcome) + "; it could not be kept aside, so it is not saved over");
    // The flag is set only while the damaged file is still in place; once it is moved, a new file
    // may be written.
    return { juce::var (new juce::DynamicObject()), kept == juce::File() };
}

juce::File SettingsStore::keptAside() const
{
    const std::lock_guard<std::mutex> guard (keptLock);
    return keptAs;
}

juce::var SettingsStore::readAll() const
{
    const Lock lock (*this);
    return readUnlocked().object;
}

juce::var SettingsStore::get (const juce::Identifier& key, const juce::var& defaultValue) const
{
    // `all` holds a reference to the object, which keeps the pointer below valid.
    const auto all = readAll();
    if (auto* object = all.getDynamicObject(); object != nullptr && object->hasProperty (key))
        return object->getProperty (key);
    return defaultValue;
}

bool SettingsStore::set (const juce::Identifier& key, const juce::var& value) const
{
    return update ([&key, &value] (juce::DynamicObject& object) { object.setProperty (key, value); });
}

// Reading and writing under one lock keeps a change made elsewhere in between from being lost.
// `change` should alter only the object it is given: a nested `set` on this store would be
// replaced by the write that follows.
bool SettingsStore::update (const std::function<void (juce::DynamicObject&)>& change) const
{
    const Lock lock (*this);
    if (! lock.isHeld())
        return false;

    const auto target = file();
    auto current = readUnlocked();
    if (current.damaged)
        return false; // what a damaged file held is never overwritten with less

    change (*current.object.getDynamicObject());

    // False spreads the text over several lines; 15 is the most decimal places written.
    const auto text = juce::JSON::toString (current.object, false, 15) + "\n";
    if (target.getParentDirectory().createDirectory() && WholeFile::writeText (target, text, "\n"))
        return true;
    // Reached only when creating the folder or writing failed; the refusals above return without
    // this report.
    SaveFailure::report (logKey, target);
    return false;
}

SettingsStore::Lock::Lock (const SettingsStore& storeIn) : store (storeIn)
{
    // One deadline of two seconds covers both locks: 1,500 ms spent on the section leaves 500 ms
    // for the file lock.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 2000.0;
    // The section has no timed wait, so it is tried about once a millisecond, and at least once.
    while (! (heldSection = sharedSection().tryEnter()))
    {
        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
            return;
        juce::Thread::sleep (1);
    }
    // Time may have run out just as the section was won. A negative time-out would make the
    // framework wait without end, hence at least 1 ms.
    const int remaining = std::max (1, static_cast<int> (deadline - juce::Time::getMillisecondCounterHiRes()));
    heldFile = store.fileLock.enter (remaining);
    if (! heldFile)
    {
        // Without the file lock the section is given back, so other threads are not held up by
        // half a lock.
        sharedSection().exit();
        heldSection = false;
    }
}

SettingsStore::Lock::~Lock()
{
    // Released in the reverse order, so the file lock is given up while other threads are still
    // kept out.
    if (heldFile)
        store.fileLock.exit();
    if (heldSection)
        sharedSection().exit();
}
} // namespace quillmark::appkit
