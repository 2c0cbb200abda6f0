#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace quillmark::appkit
{
/** A properties file whose failed saves go to the problem log of a product: those of its
    save timer, of `saveIfNeededOrLog` and of the last try when it goes. A failure is logged
    once until a save works again, so a folder that stays read-only gives one line. Saves made
    through the framework's `save` are not seen, but a failed one leaves the file unsaved and
    the last try logs it. An empty product key logs nothing. Message thread, as its base. */
class LoggedPropertiesFile : public juce::PropertiesFile
{
public:
    LoggedPropertiesFile (const juce::File& file, const Options& options, const juce::String& productKey);
    ~LoggedPropertiesFile() override;

    /** `saveIfNeeded`, with a failure logged. */
    bool saveIfNeededOrLog();

private:
    void timerCallback() override;

    juce::String productKey;
    bool isKeptFromSaving; // doNotSave: nothing to report
    bool lastSaveFailed = false;
};
} // namespace quillmark::appkit
