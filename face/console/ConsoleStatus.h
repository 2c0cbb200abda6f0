#pragma once

#include "face/console/ConsolePlaces.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <string_view>

namespace meridian::face
{
/** The status tick's texts and colours: pure functions, so the 4 Hz tick only compares. */
namespace consoleStatus
{
/** The first of `first` and `reading` that is not transparent, else the words at an alpha of at
    least 0.85. */
juce::Colour readingColour (juce::Colour first, juce::Colour reading, const ConsoleInk& ink);
/** The CPU value colour: the state colour above 80 %, a mid colour above 50 %, else the reading
    colour. */
juce::Colour loadColour (float loadPercent, juce::Colour reading, const ConsoleInk& ink);
/** "37%": the load rounded to a whole number. */
juce::String loadText (float loadPercent);
/** "412 MB" under 1000 MB (so 999.6 reads "1000 MB"), else "1.0 GB" with one decimal. */
juce::String memoryText (double megabytes);
/** The resident size in bytes from the bytes of a /proc/<pid>/status file (its "VmRSS:" line in
    kB). Read as bytes: the file also holds the process name, which may be any bytes at all. */
std::optional<double> residentBytesFrom (std::string_view procStatus);
/** This process's resident size in MB; 0 when it cannot be read. */
double residentMegabytes();
} // namespace consoleStatus
} // namespace meridian::face
