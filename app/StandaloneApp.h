#pragma once

#include <juce_events/juce_events.h>

namespace meridian
{
/** Makes the stand-alone application object; installed as the framework's application factory. */
juce::JUCEApplicationBase* createStandaloneApp();

/** The stand-alone settings file's place: the user folder of "VesperAmp", "standalone.settings". */
juce::File standaloneSettingsFile();
} // namespace meridian
