#include "appkit/SettingsStore.h"

#include "appkit/SettingsJson.h"
#include "appkit/WholeFile.h"
#include "resources/UserFolders.h"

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

    const std::lock_guard<std::mutex> guard (registryLock);
    auto& entry = registry[productKey.toStdString()];
    if (entry == nullptr)
        entry = std::make_unique<SettingsStore> (meridian::userFolder (productKey));
    return *entry;
}

juce::File SettingsStore::file() const { return folder.getChildFile ("settings.json"); }

juce::var SettingsStore::readUnlocked() const
{
    const auto f = file();
    if (f.existsAsFile())
    {
        // An array also counts as an object to the framework, but holds no properties.
        const auto parsed = SettingsJson::parse (f.loadFileAsString());
        if (parsed.getDynamicObject() != nullptr)
            return parsed;
    }
    return juce::var (new juce::DynamicObject());
}

juce::var SettingsStore::readAll() const
{
    const Lock lock (*this);
    return readUnlocked();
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
    if (target.existsAsFile() && SettingsJson::parse (target.loadFileAsString()).getDynamicObject() == nullptr)
    {
        // Keep what a damaged file held rather than overwrite it with less.
        const auto kept = target.getSiblingFile ("settings.json.damaged");
        if (! target.copyFileTo (kept))
            return false;
    }

    change (*current.getDynamicObject());

    if (! target.getParentDirectory().createDirectory())
        return false;
    const auto text = juce::JSON::toString (current, false, 15) + "\n";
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
