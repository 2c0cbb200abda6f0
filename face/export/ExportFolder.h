#pragma once

#include <juce_core/juce_core.h>

namespace meridian::face
{
/** The folder a web export writes into, from the text of the variable that names it: a relative
    path is taken from the working folder, a missing folder is made, a path that is a file (or
    cannot be made) is refused with the reason. */
struct ExportFolder
{
    juce::File folder;
    juce::String refusal;

    bool isUsable() const noexcept { return refusal.isEmpty() && folder != juce::File(); }

    static ExportFolder open (const juce::String& path);
};
} // namespace meridian::face
