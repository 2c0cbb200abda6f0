#include "appkit/SettingsStore.h"

#include "appkit/SettingsJson.h"
#include "appkit/WholeFile.h"
#include "resources/BoundedFile.h"
#include "resources/UserFolders.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace quillmark::appkit
{
namespace
{
juce::CriticalSection& sharedSection()
{
    static juce::CriticalSection section;
    return section;
}

juce::String lockNameFor (const juce::File& file)
{
    return "quillmark.settings." + juce::String::toHexString (file.getFullPathName().toLowerCase().hashCode64());
}
} // namespace

SettingsStore::SettingsStore (const juce::File& userFolderToUse)
    : folder (userFolderToUse), fileLock (lockNameFor (file()))
{
}

SettingsStore& SettingsStore::forProductKey (const juce::String& productKey)
{
    static std::mutex registryLock;
    static std::map<std::string, std::unique_ptr<SettingsStore>> registry;

    // Keyed by the folder too: it follows HOME and XDG_CONFIG_HOME, and a store once handed out
    // is never replaced.
    const auto folder = meridian::userFolder (productKey);
    const std::lock_guard<std::mutex> guard (registryLock);
    auto& entry = registry[folder.getFullPathName().toStdString()];
    if (entry == nullptr)
        entry = std::make_unique<SettingsStore> (folder);
    return *entry;
}

juce::File SettingsStore::file() const { return folder.getChildFile ("settings.json"); }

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
            return { parsed, false, true };
    }
    const bool damaged = read.outcome != Outcome::missing && ! f.isDirectory();
    return { juce::var (new juce::DynamicObject()), damaged, read.outcome != Outcome::notRegular };
}

juce::var SettingsStore::readAll() const
{
    const Lock lock (*this);
    return readUnlocked().object;
}

juce::var SettingsStore::get (const juce::Identifier& key, const juce::var& defaultValue) const
{
    const auto all = readAll();
    if (auto* object = all.getDynamicObject(); object != nullptr && object->hasProperty (key))
        return object->getProperty (key);
    return defaultValue;
}

bool SettingsStore::set (const juce::Identifier& key, const juce::var& value) const
{
    return update ([&key, &value] (juce::DynamicObject& object) { object.setProperty (key, value); });
}

bool SettingsStore::update (const std::function<void (juce::DynamicObject&)>& change) const
{
    const Lock lock (*this);
    if (! lock.isHeld())
        return false;

    const auto target = file();
    auto current = readUnlocked();
    if (current.damaged)
    {
        // Keep what a damaged file held rather than overwrite it with less. A pipe or device
        // is moved, not copied: copying would open it.
        const auto kept = target.getSiblingFile ("settings.json.damaged");
        const bool isKept = current.regular ? target.copyFileTo (kept)
                                            : ! kept.isDirectory()
                                                  && std::rename (target.getFullPathName().toRawUTF8(), kept.getFullPathName().toRawUTF8()) == 0;
        if (! isKept)
            return false;
    }

    change (*current.object.getDynamicObject());

    if (! target.getParentDirectory().createDirectory())
        return false;
    const auto text = juce::JSON::toString (current.object, false, 15) + "\n";
    return WholeFile::writeText (target, text, "\n");
}

SettingsStore::Lock::Lock (const SettingsStore& storeIn) : store (storeIn)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 2000.0;
    while (! (heldSection = sharedSection().tryEnter()))
    {
        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
            return;
        juce::Thread::sleep (1);
    }
    const int remaining = std::max (1, static_cast<int> (deadline - juce::Time::getMillisecondCounterHiRes()));
    heldFile = store.fileLock.enter (remaining);
    if (! heldFile)
    {
        sharedSection().exit();
        heldSection = false;
    }
}

SettingsStore::Lock::~Lock()
{
    if (heldFile)
        store.fileLock.exit();
    if (heldSection)
        sharedSection().exit();
}
} // namespace quillmark::appkit
