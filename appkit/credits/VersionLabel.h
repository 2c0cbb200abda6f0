#pragma once

#include <juce_core/juce_core.h>

namespace quillmark::appkit
{
/** A version as shown to the user: trimmed; "1.0.0" and "V1.0.0" read "v1.0.0"; a text that
    starts with neither a digit nor "v" (such as "dev-build") and the empty text stay as they are. */
juce::String versionLabel (const juce::String& version);

/** The label up to its first "-", then up to its first "+" ("v1.0.0-beta.2+5" → "v1.0.0"). */
juce::String versionLabelCore (const juce::String& version);
} // namespace quillmark::appkit
