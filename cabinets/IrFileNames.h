#pragma once

#include <juce_core/juce_core.h>

namespace meridian
{
/** The file name without its extension and without a leading track number: "11-red-giant.wav"
    gives "red-giant". A stem of digits only ("2024") is kept whole; after the digits every
    leading "-", "_", "." and space goes too. */
[[nodiscard]] juce::String displayStem (const juce::File& file);

/** The display stem with "-" and "_" shown as spaces, trimmed: "01_Big_Cab.aiff" gives
    "Big Cab". The name lists show for a response file. */
[[nodiscard]] juce::String irDisplayName (const juce::File& file);
} // namespace meridian
