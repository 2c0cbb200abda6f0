#pragma once

#include "processor/channels/Channels.h"
#include "processor/channels/PresetFile.h"

#include <juce_data_structures/juce_data_structures.h>

namespace meridian
{
class AmpProcessor;
}

namespace meridian::channels
{
/** Named presets of the whole sound: save, rename, load and Init, and the record of the
    loaded preset with a fingerprint of its sound (for the "changed" mark). A failed save or
    load reports why and changes nothing. Holds no state of its own. Message thread. */
class Presets
{
public:
    struct Outcome
    {
        bool ok = false;
        juce::String message; // the reason when not ok
    };

    Presets (AmpProcessor& processor, Channels& channels);

    const PresetFile& files() const noexcept { return presetFiles; }
    bool exists (const juce::String& name) const;
    juce::String loadedName() const;
    juce::String fingerprint() const;
    bool isModified() const;
    void markLoaded (const juce::String& name);

    [[nodiscard]] Outcome save (const juce::String& name);
    [[nodiscard]] Outcome rename (const juce::String& newName);
    /** A file that is there but refused goes to the product's problem log with the reason. */
    [[nodiscard]] Outcome load (const juce::File& file);
    void init();

    /** Sets the "value" of the parameter element `id` of a parameter-state copy. */
    static void setParameterInCopy (juce::ValueTree& tree, const juce::String& id, float value);

private:
    juce::ValueTree normalisedChannels() const;
    void markLoaded (const juce::String& name, const juce::String& sound);

    AmpProcessor& processor;
    Channels& channels;
    PresetFile presetFiles;
};
} // namespace meridian::channels
