#pragma once

#include <juce_core/juce_core.h>

namespace meridian::face
{
/** One name from outside (an archive entry's folder or file, a typed cabinet name) as a name
    that can be made inside the IR folder: control characters removed, trimmed, then the
    framework's legal file name (no "/", "\\", ":" …, at most 128 characters keeping the
    extension), then cut until it fits the 255 bytes a file name may take. Empty when nothing
    is left. */
[[nodiscard]] juce::String cleanCabinetName (const juce::String& name);

/** Whether a cleaned name may be made: not empty and not a dot file ("", ".", "..", ".x"). */
[[nodiscard]] bool isUsableCabinetName (const juce::String& cleaned);
} // namespace meridian::face
