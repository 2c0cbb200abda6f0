/*
 * Chooses the user's language from the environment and translates English texts by exact table
 * lookup. The one-argument tr asks currentLanguage, which on first use passes environment values
 * through environmentText, languageFromEnvironment and normaliseLanguage. Whatever cannot be read,
 * recognised or found falls back to "en" or to the English text itself, so callers get no error.
 */
#include "appkit/texts/Localisation.h"

#include "appkit/texts/LanguageTable.h"
#include "resources/Utf8.h"

#include <cstdlib>
#include <cstring>

namespace quillmark::appkit
{
juce::String environmentText (const char* value)
{
    if (value == nullptr)
        return {};
    const auto size = std::strlen (value);
    // The 4096-byte cap also keeps the size well inside int for the cast below.
    if (size > 4096 || ! meridian::isValidUtf8 (std::string_view (value, size)))
        return {};
    return juce::String::fromUTF8 (value, (int) size);
}

juce::String normaliseLanguage (const juce::String& code)
{
    auto language = code.trim();
    language = language.upToFirstOccurrenceOf ("-", false, false);
    language = language.upToFirstOccurrenceOf ("_", false, false);
    language = language.toLowerCase();
    return languageTable (language) != nullptr ? language : juce::String ("en");
}

juce::String languageFromEnvironment (const EnvironmentReader& environment)
{
    for (const auto* name : { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG" })
    {
        auto value = environment (name).trim();
        if (value.isEmpty())
            continue;
        value = value.upToFirstOccurrenceOf (":", false, false);
        value = value.upToFirstOccurrenceOf (".", false, false);
        value = value.upToFirstOccurrenceOf ("@", false, false);
        // A value such as ".UTF-8" is cut to nothing and the next variable is tried, while "C" is
        // kept, becomes "en" and ends the search.
        if (value.isNotEmpty())
            return normaliseLanguage (value);
    }
    return "en";
}

juce::String currentLanguage()
{
    static const juce::String language = languageFromEnvironment ([] (const char* name) { return environmentText (std::getenv (name)); });
    return language;
}

juce::String tr (const juce::String& english, const juce::String& language)
{
    // The code is not normalised here, so "de-DE" finds no table and the English text comes back.
    if (const auto* table = languageTable (language))
        for (const auto& pair : table->pairs)
            if (pair.english == english)
                return pair.translated;
    return english;
}

juce::String tr (const juce::String& english)
{
    return tr (english, currentLanguage());
}
} // namespace quillmark::appkit
