/*
 * Opens a product's update settings under an inter-process lock and shares one live store among
 * its users. The file is examined first, and that result decides whether the store may save over
 * it.
 */
#include "processor/edition/UpdateStore.h"

#include "resources/UserFolders.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace meridian::prefs
{
namespace
{
juce::PropertiesFile::Options optionsFor (juce::InterProcessLock& lock, const quillmark::appkit::SetAsideResult& found)
{
    juce::PropertiesFile::Options options;
    options.processLock = &lock;
    options.doNotSave = found.mustNotBeSavedOver();
    return options;
}
} // namespace

UpdateStore::UpdateStore (const juce::File& settingsFile, const juce::String& productKey)
    : UpdateStore (settingsFile, productKey, quillmark::appkit::setAsideIfUnreadable (settingsFile))
{
}

// Members are made in declaration order: the lock before the file that points to it, and
// `setAside` last, because `found` is still read for the file's options before it is moved.
UpdateStore::UpdateStore (const juce::File& settingsFile, const juce::String& productKey, quillmark::appkit::SetAsideResult found)
    : lock (lockNameFor (settingsFile)), file (settingsFile, optionsFor (lock, found), productKey), setAside (std::move (found))
{
    if (productKey.isNotEmpty())
        quillmark::appkit::logSetAside (productKey, settingsFile, setAside);
}

juce::String UpdateStore::lockNameFor (const juce::File& settingsFile)
{
    return "quillmark.update." + juce::String::toHexString (settingsFile.getFullPathName().toLowerCase().hashCode64());
}

// The registry holds weak references, so a store closes with its last user and the next call makes
// a new one. The mutex stops two callers from each making one.
std::shared_ptr<UpdateStore> UpdateStore::forProduct (const juce::String& productKey)
{
    static std::mutex registryLock;
    static std::map<std::string, std::weak_ptr<UpdateStore>> registry;

    const std::lock_guard<std::mutex> guard (registryLock);
    auto& entry = registry[productKey.toStdString()];
    if (auto live = entry.lock())
        return live;
    auto fresh = std::make_shared<UpdateStore> (userFolder (productKey).getChildFile ("update.settings"), productKey);
    entry = fresh;
    return fresh;
}
} // namespace meridian::prefs
