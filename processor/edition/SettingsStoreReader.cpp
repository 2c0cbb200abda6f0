/*
 * Wraps settings stores as reader functions, bound either to a store or to a product key.
 */
#include "processor/edition/SettingsStoreReader.h"

namespace meridian
{
SettingsRead settingsReadFor (const quillmark::appkit::SettingsStore& store)
{
    return [&store] (const juce::String& key, const juce::var& fallback) { return store.get (juce::Identifier (key), fallback); };
}

SettingsRead settingsReadForProduct (const juce::String& productKey)
{
    // The key is captured by copy, so the reader may outlive the caller's string.
    return [productKey] (const juce::String& key, const juce::var& fallback)
    { return settingsReadFor (quillmark::appkit::SettingsStore::forProductKey (productKey)) (key, fallback); };
}
} // namespace meridian
