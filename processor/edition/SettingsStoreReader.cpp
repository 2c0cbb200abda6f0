#include "processor/edition/SettingsStoreReader.h"

namespace meridian
{
SettingsRead settingsReadFor (const quillmark::appkit::SettingsStore& store)
{
    return [&store] (const juce::String& key, const juce::var& fallback) { return store.get (juce::Identifier (key), fallback); };
}
} // namespace meridian
