#pragma once

#include <juce_core/juce_core.h>

namespace meridian
{
/** Where an item named `name` goes in `folder`: that child when nothing is there, else the
    first free "stem N.rest" for N = 2, 3, … with the name split at its first "."
    ("cab.wav" → "cab 2.wav", "my.cab.wav" → "my 2.cab.wav", "Greenbacks" → "Greenbacks 2"). */
[[nodiscard]] juce::File uniqueTarget (const juce::File& folder, const juce::String& name);

/** Copies the "wav;aif;aiff" files of the tree at `source` into `target`, keeping the
    sub-folder layout and replacing files of the same name. Hidden items and names starting
    with "." are skipped; a folder is made only when a file goes into it. Symbolic links are
    followed only while they resolve inside `source`; no folder is copied twice, and
    `target` itself is never copied into itself when it lies inside `source`. No size limit.
    Returns the number of files copied. Message thread. */
int copyIrFolder (const juce::File& source, const juce::File& target);
} // namespace meridian
