#include "processor/edition/UpdateStore.h"

#include "appkit/DamagedFileGuard.h"
#include "resources/UserFolders.h"

#include <map>
#include <mutex>
#include <string>

namespace meridian::prefs
{
namespace
{
juce::PropertiesFile::Options optionsWithLock (juce::InterProcessLock& lock, const juce::File& file)
{
    (void) quillmark::appkit::setAsideIfUnreadable (file);
    juce::PropertiesFile::Options options;
    options.processLock = &lock;
    return options;
}
} // namespace

UpdateStore::UpdateStore (const juce::File& settingsFile)
    : lock (lockNameFor (settingsFile)), file (settingsFile, optionsWithLock (lock, settingsFile))
{
}

juce::String UpdateStore::lockNameFor (const juce::File& settingsFile)
{
    return "quillmark.update." + juce::String::toHexString (settingsFile.getFullPathName().toLowerCase().hashCode64());
}

std::shared_ptr<UpdateStore> UpdateStore::forProduct (const juce::String& productKey)
{
    static std::mutex registryLock;
    static std::map<std::string, std::weak_ptr<UpdateStore>> registry;

    const std::lock_guard<std::mutex> guard (registryLock);
    auto& entry = registry[productKey.toStdString()];
    if (auto live = entry.lock())
        return live;
    auto fresh = std::make_shared<UpdateStore> (userFolder (productKey).getChildFile ("update.settings"));
    entry = fresh;
    return fresh;
}
} // namespace meridian::prefs
