#pragma once

#include "appkit/LoggedPropertiesFile.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace meridian
{
/** Makes the stand-alone application object; installed as the framework's application factory. */
juce::JUCEApplicationBase* createStandaloneApp();

/** The stand-alone settings file's place: the user folder of "VesperAmp", "standalone.settings". */
juce::File standaloneSettingsFile();

/** "standalone.settings" as the stand-alone opens it. */
struct StandaloneSettings
{
    std::unique_ptr<quillmark::appkit::LoggedPropertiesFile> file;
    /** "standalone.settings.damaged" when the file was kept aside before it was read. */
    juce::File keptAs;
};

/** Opens the stand-alone settings: a file the framework would read nothing from is first kept
    aside (`setAsideIfUnreadable`, told to the problem log), so the first save cannot replace
    it; one that could not be moved is never saved over. Failed saves are logged. */
StandaloneSettings openStandaloneSettings();

/** Where settings files were kept aside at this start, in this order: `standaloneKeptAs`
    when set, "update.settings.damaged" and "settings.json.damaged" when the product's stores
    kept them. "settings.json" is read here, so a damaged one is kept aside before any write. */
std::vector<juce::File> settingsKeptAtStart (const juce::File& standaloneKeptAs);
} // namespace meridian
