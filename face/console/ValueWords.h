#pragma once

#include <juce_core/juce_core.h>

namespace meridian::face
{
/** "VesperAmp" → "Vesper Amp": a space before each capital that follows a lower-case letter. */
juce::String splitCamelCase (const juce::String& text);
/** "off", "0", "false" or "no", ignoring case and surrounding white space. */
bool isOffWord (const juce::String& text);
/** "off", "on", or a number-like word of the characters "0123456789.+-" ("+6", not "6 dB"). */
bool isSwitchWord (const juce::String& text);
} // namespace meridian::face
