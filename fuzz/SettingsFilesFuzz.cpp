// Arbitrary bytes as the product's settings files: "settings.json" through the settings store,
// "update.settings" and "standalone.settings" through the properties-file reader.
#include "appkit/DamagedFileGuard.h"
#include "appkit/SettingsStore.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Kept to the end of the process: JUCE must not shut down during static destruction.
    static const auto* juce = new juce::ScopedJuceInitialiser_GUI();
    (void) juce;
    static const bool homeSet = []
    {
        char folder[] = "/tmp/vesper-fuzz-home-XXXXXX";
        return ::mkdtemp (folder) != nullptr && ::setenv ("HOME", folder, 1) == 0;
    }();
    (void) homeSet;

    auto& store = quillmark::appkit::SettingsStore::forProductKey ("FuzzProduct");
    const auto file = store.file();
    (void) file.getParentDirectory().createDirectory();
    (void) file.replaceWithData (data, size);
    (void) store.get ("tuner_reference_hz", 440);
    (void) store.set ("tuner_display", 1);

    const auto properties = file.getSiblingFile ("update.settings");
    (void) properties.replaceWithData (data, size);
    (void) quillmark::appkit::setAsideIfUnreadable (properties);
    juce::PropertiesFile reader (properties, juce::PropertiesFile::Options());
    (void) reader.getValue ("updateLastSeenLatest");
    // The stand-alone holder reads its device set-up as XML held in a value.
    (void) quillmark::appkit::removeUnreadableXmlValues (reader);
    (void) reader.getXmlValue ("audioSetup");
    return 0;
}
