#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace meridian::prefs
{
/** The update-check settings of one product ("update.settings" in its user folder),
    shared by every processor of that product in the process. */
struct UpdateStore
{
    explicit UpdateStore (const juce::File& settingsFile);

    juce::InterProcessLock lock;
    juce::PropertiesFile file;

    /** The live store of a product key, or a new one when none is alive. */
    static std::shared_ptr<UpdateStore> forProduct (const juce::String& productKey);

    /** "quillmark.update." and the hash of the lower-cased full path, in hex. */
    static juce::String lockNameFor (const juce::File& settingsFile);
};
} // namespace meridian::prefs
