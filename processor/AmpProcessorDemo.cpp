/*
 * Resolves the demo loop folder from the product's stored setting, or the factory folder if that
 * is empty, and loads the chosen table entry into the player.
 */
#include "processor/AmpProcessor.h"

#include "appkit/SettingsStore.h"
#include "resources/SettingsKeys.h"
#include "resources/UserFolders.h"

// Demo loops: the file of a table entry, decoded here and handed to the player.
namespace meridian
{
juce::String AmpProcessor::demoLoopsFolder() const
{
    const auto stored = quillmark::appkit::SettingsStore::forProductKey (product.keyText())
                            .get (demoKeys::demo_loops_folder, {})
                            .toString();
    if (stored.isNotEmpty())
        return stored;
    return factoryFolder (product.keyText()).getChildFile (factoryDemoLoopsFolder).getFullPathName();
}

bool AmpProcessor::setDemoLoopsFolder (const juce::String& folder)
{
    return quillmark::appkit::SettingsStore::forProductKey (product.keyText()).set (demoKeys::demo_loops_folder, folder);
}

juce::String AmpProcessor::loadDemoLoop (int index)
{
    const auto& table = demoLoops (product.isBass());
    // Out-of-range indexes go to the nearest end: with eight files, 99 loads entry 7.
    demoLoopIndex = std::min (std::max (index, 0), table.files.size() - 1);
    // An absolute folder replaces the home directory here, while a relative one is resolved
    // against it.
    auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (demoLoopsFolder());
    if (table.folder.isNotEmpty())
        folder = folder.getChildFile (table.folder);
    // The processor's rate serves when the file states no usable one.
    return demoPlayer.load (folder.getChildFile (table.files[demoLoopIndex]), getSampleRate());
}
} // namespace meridian
