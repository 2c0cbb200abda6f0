/*
 * Sends the timed and final saves of a properties file through one method, which logs a failure
 * only when the attempt before it had not failed.
 */
#include "appkit/LoggedPropertiesFile.h"

#include "appkit/SaveFailure.h"

namespace quillmark::appkit
{
LoggedPropertiesFile::LoggedPropertiesFile (const juce::File& fileIn, const Options& optionsIn, const juce::String& key)
    : juce::PropertiesFile (fileIn, optionsIn), productKey (key), isKeptFromSaving (optionsIn.doNotSave)
{
}

// Saved here because the product key is gone by the time the base destructor runs.
LoggedPropertiesFile::~LoggedPropertiesFile() { (void) saveIfNeededOrLog(); }

bool LoggedPropertiesFile::saveIfNeededOrLog()
{
    const bool saved = saveIfNeeded();
    if (! saved && ! lastSaveFailed && ! isKeptFromSaving)
        SaveFailure::report (productKey, getFile());
    lastSaveFailed = ! saved;
    return saved;
}

void LoggedPropertiesFile::timerCallback() { (void) saveIfNeededOrLog(); }
} // namespace quillmark::appkit
