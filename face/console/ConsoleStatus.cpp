/*
 * Formats the load and memory readings of the console and picks their colours. The colour
 * functions share readingColour as their last resort. Memory is read from /proc/self/status by
 * residentMegabytes, which leaves the parsing to residentBytesFrom so that it can work on any
 * text.
 */
#include "face/console/ConsoleStatus.h"

#include <fstream>
#include <iterator>
#include <string>

namespace meridian::face::consoleStatus
{
juce::Colour readingColour (juce::Colour first, juce::Colour reading, const ConsoleInk& ink)
{
    if (! first.isTransparent())
        return first;
    if (! reading.isTransparent())
        return reading;
    // The ink's leastAlpha can only raise the opacity above 0.85, never lower it.
    return ink.words.withAlpha (std::max (ink.leastAlpha, 0.85f));
}

juce::Colour loadColour (float loadPercent, juce::Colour reading, const ConsoleInk& ink)
{
    // Both limits are exclusive: exactly 80 still gets the middle colour, and exactly 50 the
    // reading colour.
    if (loadPercent > 80.0f)
        return ink.state;
    if (loadPercent > 50.0f)
        return reading.isTransparent() ? ink.values : reading.interpolatedWith (ink.state, 0.5f);
    return readingColour ({}, reading, ink);
}

juce::String loadText (float loadPercent)
{
    // NaN and infinity have no whole number to round to, so they show as 0%.
    if (! std::isfinite (loadPercent))
        loadPercent = 0.0f;
    return juce::String (juce::roundToInt (loadPercent)) + "%";
}

juce::String memoryText (double megabytes)
{
    // The switch is at 1000 but the division is by 1024, so 1000 MB reads "1.0 GB" and 1536 MB
    // "1.5 GB".
    if (megabytes < 1000.0)
        return juce::String (juce::roundToInt (megabytes)) + " MB";
    return juce::String (megabytes / 1024.0, 1) + " GB";
}

std::optional<double> residentBytesFrom (std::string_view procStatus)
{
    constexpr std::string_view key = "VmRSS:";
    for (size_t line = 0; line < procStatus.size();)
    {
        // A last line without a newline ends at the end of the text; line then passes the size and
        // the loop stops.
        const size_t next = std::min (procStatus.find ('\n', line), procStatus.size());
        auto text = procStatus.substr (line, next - line);
        line = next + 1;
        if (text.substr (0, key.size()) != key)
            continue;
        text.remove_prefix (key.size());
        while (! text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix (1);
        size_t digits = 0;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
            ++digits;
        // No digits, or more than 15 of them (no process of this machine), is no reading.
        if (digits == 0 || digits > 15)
            return std::nullopt;
        // Fifteen digits fit a double exactly, so the sum loses nothing; 2048 kB returns 2097152
        // bytes.
        double kb = 0.0;
        for (size_t i = 0; i < digits; ++i)
            kb = kb * 10.0 + (text[i] - '0');
        return kb * 1024.0;
    }
    return std::nullopt;
}

double residentMegabytes()
{
    std::ifstream file ("/proc/self/status", std::ios::binary);
    const std::string text { std::istreambuf_iterator<char> (file), std::istreambuf_iterator<char>() };
    // A file that cannot be opened leaves the text empty, which parses to no reading and so to 0.
    const auto bytes = residentBytesFrom (text);
    return bytes ? *bytes / 1048576.0 : 0.0;
}
} // namespace meridian::face::consoleStatus
