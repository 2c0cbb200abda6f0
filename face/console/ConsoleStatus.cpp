#include "face/console/ConsoleStatus.h"

namespace meridian::face::consoleStatus
{
juce::Colour readingColour (juce::Colour first, juce::Colour reading, const ConsoleInk& ink)
{
    if (! first.isTransparent())
        return first;
    if (! reading.isTransparent())
        return reading;
    return ink.words.withAlpha (std::max (ink.leastAlpha, 0.85f));
}

juce::Colour loadColour (float loadPercent, juce::Colour reading, const ConsoleInk& ink)
{
    if (loadPercent > 80.0f)
        return ink.state;
    if (loadPercent > 50.0f)
        return reading.isTransparent() ? ink.values : reading.interpolatedWith (ink.state, 0.5f);
    return readingColour ({}, reading, ink);
}

juce::String loadText (float loadPercent)
{
    if (! std::isfinite (loadPercent))
        loadPercent = 0.0f;
    return juce::String (juce::roundToInt (loadPercent)) + "%";
}

juce::String memoryText (double megabytes)
{
    if (megabytes < 1000.0)
        return juce::String (juce::roundToInt (megabytes)) + " MB";
    return juce::String (megabytes / 1024.0, 1) + " GB";
}

std::optional<double> residentBytesFrom (const juce::String& procStatus)
{
    for (const auto& line : juce::StringArray::fromLines (procStatus))
    {
        if (! line.startsWith ("VmRSS:"))
            continue;
        const auto kb = line.fromFirstOccurrenceOf (":", false, false).trim().upToFirstOccurrenceOf (" ", false, false);
        // More than 15 digits of kB is no process of this machine.
        if (kb.isEmpty() || kb.length() > 15 || ! kb.containsOnly ("0123456789"))
            return std::nullopt;
        return kb.getDoubleValue() * 1024.0;
    }
    return std::nullopt;
}

double residentMegabytes()
{
    const auto bytes = residentBytesFrom (juce::File ("/proc/self/status").loadFileAsString());
    return bytes ? *bytes / 1048576.0 : 0.0;
}
} // namespace meridian::face::consoleStatus
