/*
 * Turns each report into a single line, appends it to the product's size-limited log file and
 * prints it to standard error under the product's name. The public reporters only compose the
 * text, and write does the rest for all of them.
 */
#include "resources/ProblemLog.h"

#include "resources/LogFile.h"
#include "resources/ProductTable.h"
#include "resources/UserFolders.h"

#include <cstdio>

namespace meridian
{
namespace
{
constexpr juce::int64 limitBytes = 131072;
constexpr juce::int64 keptBytes = 65536;

void write (const juce::String& productKey, const juce::String& line) noexcept
{
    // An exception that left this noexcept function would end the program, so a failure in here
    // costs the report instead.
    try
    {
        const auto text = ProblemLog::oneLine (line);
        LogFile (ProblemLog::fileFor (productKey), limitBytes, keptBytes).append (text);
        // Also where a terminal sees it, and where it still goes when the folder cannot be written.
        const auto* info = findProductInfo (productKey);
        // A key without a row in the product table is printed as it stands.
        const auto who = info != nullptr ? info->displayName() : productKey;
        std::fprintf (stderr, "%s: %s\n", who.toRawUTF8(), text.toRawUTF8());
    }
    catch (...)
    {
    }
}
} // namespace

juce::File ProblemLog::fileFor (const juce::String& productKey) { return userFolder (productKey).getChildFile (fileName); }

juce::String ProblemLog::oneLine (const juce::String& text)
{
    // The pair \r\n goes first so that it becomes one space, not two: "a\r\nb\tc" gives "a b c".
    // In replaceCharacters each character maps to the one at the same position, so both lists need
    // equal length.
    return text.replace ("\r\n", " ").replaceCharacters ("\r\n\t", "   ").trim();
}

void ProblemLog::fileRefused (const juce::String& productKey, const juce::File& file, const juce::String& why) noexcept
{
    write (productKey, "refused  " + file.getFullPathName() + ": " + why);
}

void ProblemLog::saveFailed (const juce::String& productKey, const juce::File& file, const juce::String& why) noexcept
{
    write (productKey, "not saved  " + file.getFullPathName() + ": " + why);
}

void ProblemLog::keptAside (const juce::String& productKey, const juce::File& file, const juce::File& keptAs, const juce::String& why) noexcept
{
    write (productKey, "kept aside  " + file.getFullPathName() + " as " + keptAs.getFileName() + ": " + why);
}
} // namespace meridian
