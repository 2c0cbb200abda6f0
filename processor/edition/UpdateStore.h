#pragma once

#include "appkit/DamagedFileGuard.h"
#include "appkit/LoggedPropertiesFile.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace meridian::prefs
{
/** The update-check settings of one product ("update.settings" in its user folder),
    shared by every processor of that product in the process. A damaged file is kept aside
    before it is read; that, and a save that fails, go to the product's problem log. */
struct UpdateStore
{
    /** `productKey` names the problem log (none when empty). */
    explicit UpdateStore (const juce::File& settingsFile, const juce::String& productKey = {});

    juce::InterProcessLock lock;
    quillmark::appkit::LoggedPropertiesFile file;
    /** What lay in the file's place before it was read: `keptAs` is "update.settings.damaged"
        when the file was kept aside. A damaged file that could not be moved is never saved
        over. */
    const quillmark::appkit::SetAsideResult setAside;

    /** The live store of a product key, or a new one when none is alive. */
    static std::shared_ptr<UpdateStore> forProduct (const juce::String& productKey);

    /** "quillmark.update." and the hash of the lower-cased full path, in hex. */
    static juce::String lockNameFor (const juce::File& settingsFile);

private:
    /** The file is judged first, before `lock` and `file` are made. */
    UpdateStore (const juce::File& settingsFile, const juce::String& productKey, quillmark::appkit::SetAsideResult found);
};
} // namespace meridian::prefs
