/*
 * Checks the way from an environment variable to a finished sentence: a language code is
 * normalised, a text is looked up by its English wording, and placeholders are filled in last.
 * Tables of cases cover the code and variable rules as well as the filling. One test goes through
 * each language table and compares it, entry by entry, with the shared key list, so a text added
 * to one side only makes it fail.
 */
#include "appkit/ReleaseService.h"
#include "appkit/texts/LanguageTable.h"
#include "appkit/texts/Localisation.h"
#include "appkit/texts/TextFill.h"

#include <gtest/gtest.h>

#include <map>

using namespace quillmark::appkit;

namespace
{
// JUCE's constructor from a plain char pointer expects ASCII, so literals with accents or Cyrillic
// letters have to come through here.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

/** The `{name}` placeholders of a text, in order, with the character before each. */
juce::StringArray placeholdersOf (const juce::String& text)
{
    juce::StringArray found;
    for (int start = text.indexOfChar ('{'); start >= 0; start = text.indexOfChar (start + 1, '{'))
    {
        const int close = text.indexOfChar (start, '}');
        // A brace that is never closed gives close = -1 and is skipped. "v{version}" is recorded
        // as "v{version}", and a placeholder at the very start gets "^" in place of a preceding
        // character.
        if (close > start)
            found.add ((start > 0 ? text.substring (start - 1, start) : juce::String ("^")) + text.substring (start, close + 1));
    }
    // Sorting lets a translation move its placeholders within the sentence; only the set of them,
    // each with the character before it, has to match.
    found.sort (false);
    return found;
}
} // namespace

TEST (LocalisedTexts, LanguageCodesNormaliseToASupportedCode)
{
    // The code is trimmed, lower-cased and cut at "-" or "_", and the first part must match a
    // supported code exactly. So "deu" is not shortened to "de", and "-de", whose first part is
    // empty, falls back to English.
    const std::pair<const char*, const char*> cases[] = {
        { "de-DE", "de" }, { "pt_BR", "pt" }, { " EN-us ", "en" }, { "zh-Hans", "en" }, { "", "en" },
        { "deu", "en" },   { "FR", "fr" },    { "tr_TR", "tr" },   { "uk-UA", "uk" },   { "-de", "en" },
    };
    for (const auto& [code, expected] : cases)
    {
        SCOPED_TRACE (code);
        EXPECT_EQ (normaliseLanguage (code), expected);
    }
}

TEST (LocalisedTexts, TheLanguageComesFromTheFirstSetVariable)
{
    struct Case
    {
        std::map<std::string, std::string> variables;
        const char* expected;
    };
    // The order is LANGUAGE, LC_ALL, LC_MESSAGES, LANG. An empty variable is passed over, as the
    // row with an empty LANGUAGE shows, but one naming an unsupported language still decides and
    // gives English. From a list such as "pl:ru" the first entry is taken.
    const Case cases[] = {
        { {}, "en" },
        { { { "LANG", "de_DE.UTF-8" } }, "de" },
        { { { "LANG", "de_DE.UTF-8" }, { "LC_MESSAGES", "fr_FR.UTF-8" } }, "fr" },
        { { { "LANG", "de_DE" }, { "LC_MESSAGES", "fr_FR" }, { "LC_ALL", "it_IT@euro" } }, "it" },
        { { { "LANG", "de_DE" }, { "LC_ALL", "it_IT" }, { "LANGUAGE", "pl:ru" } }, "pl" },
        { { { "LANG", "cs_CZ.UTF-8" }, { "LANGUAGE", "" } }, "cs" },
        { { { "LANG", "C.UTF-8" } }, "en" },
        { { { "LANG", "zh_CN.UTF-8" } }, "en" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        // A variable that is absent reads as an empty string, so unset and empty are the same to
        // the lookup.
        const auto language = languageFromEnvironment ([&] (const char* name) {
            const auto found = c.variables.find (name);
            return found != c.variables.end() ? juce::String (found->second) : juce::String();
        });
        EXPECT_EQ (language, c.expected);
    }
    // Bytes that are not UTF-8 read as unset, so the next variable decides.
    EXPECT_EQ (environmentText ("de_DE.\xff\xfe"), "");
    // 0xC3 opens a two-byte UTF-8 sequence, and here the second byte is absent.
    EXPECT_EQ (environmentText ("\xc3"), "");
    EXPECT_EQ (environmentText (nullptr), "");
    EXPECT_EQ (environmentText ("fr_FR.UTF-8"), "fr_FR.UTF-8");
    EXPECT_EQ (languageFromEnvironment ([] (const char* name) {
                   return environmentText (juce::String (name) == "LANGUAGE" ? "\xe4\xf6" : "it_IT.UTF-8");
               }),
               "it");

    EXPECT_EQ (currentLanguage(), currentLanguage());
    // Whatever machine runs the tests, the current language must be one that has a table.
    EXPECT_NE (languageTable (currentLanguage()), nullptr);
}

TEST (LocalisedTexts, LookupIsExactAndFallsBackToEnglish)
{
    EXPECT_EQ (tr ("Close", "de"), utf8 ("Schließen"));
    EXPECT_EQ (tr ("Closed", "de"), "Closed");
    EXPECT_EQ (tr ("close", "de"), "close");
    EXPECT_EQ (tr ("Close", "en"), "Close");
    EXPECT_EQ (tr ("Close", "zh"), "Close");
    EXPECT_EQ (tr ("Close", "deu"), "Close");
    EXPECT_EQ (tr ("", "de"), "");
    EXPECT_EQ (tr ("Check for updates", "uk"), utf8 ("Перевірити оновлення"));
    EXPECT_EQ (tr ("Check for updates", "tr"), utf8 ("Güncellemeleri denetle"));
    EXPECT_EQ (tr ("Check for updates", "pt"), utf8 ("Procurar atualizações"));

    // The whole paragraph is one key. A single changed character would miss the table and show the
    // English text.
    const auto privacy = juce::String ("The request goes to api.github.com, which sees your IP address and this product's name and "
                                       "version. Nothing reaches the maker, and the versions are compared here on your machine.");
    EXPECT_EQ (tr (privacy, "de"), utf8 ("Die Anfrage geht an api.github.com; GitHub sieht Ihre IP-Adresse sowie Namen und Version "
                                         "dieses Produkts. Beim Hersteller kommt nichts an, und die Versionen werden hier auf Ihrem "
                                         "Rechner verglichen."));

    // The lookup comes before the filling: once product and version are in place, the sentence is
    // no longer a key.
    const auto tooltip = fill (tr ("{product} {version} ({format}). Click for updates", "de"),
                               { { "product", "VesperAmp" }, { "version", "v1.0.0" }, { "format", "Standalone" } });
    EXPECT_EQ (tooltip, utf8 ("VesperAmp v1.0.0 (Standalone). Klicken für Updates"));
}

TEST (LocalisedTexts, EveryLanguageTranslatesEveryKeyKeepingItsPlaceholders)
{
    const auto& tables = languageTables();
    const juce::StringArray codes { "en", "de", "uk", "ru", "cs", "es", "fr", "it", "pl", "pt", "ro", "tr" };
    ASSERT_EQ ((int) tables.size(), codes.size());
    // English needs no pairs because the keys are the English texts themselves; the loop skips it
    // for the same reason.
    EXPECT_TRUE (tables.front().pairs.empty());
    for (std::size_t t = 0; t < tables.size(); ++t)
    {
        const auto& table = tables[t];
        SCOPED_TRACE (table.code);
        EXPECT_EQ (table.code, codes[(int) t]);
        EXPECT_EQ (languageTable (table.code), &table);
        if (t == 0)
            continue;
        // Both lists are read with the same index below, so a difference in length has to stop the
        // test here.
        ASSERT_EQ (table.pairs.size(), textKeys().size());
        for (std::size_t i = 0; i < table.pairs.size(); ++i)
        {
            const auto& pair = table.pairs[i];
            SCOPED_TRACE (pair.english);
            EXPECT_EQ (pair.english, textKeys()[i]);
            EXPECT_TRUE (pair.translated.isNotEmpty());
            // An entry spelt the same as in English counts as untranslated, even where a language
            // happens to share the word.
            EXPECT_NE (pair.translated, pair.english);
            EXPECT_EQ (placeholdersOf (pair.translated), placeholdersOf (pair.english));
            EXPECT_EQ (pair.translated.contains (juce::String (releaseServiceHost)), pair.english.contains (juce::String (releaseServiceHost)));
        }
    }
}

TEST (LocalisedTexts, FillReplacesKnownPlaceholdersOnly)
{
    struct Case
    {
        const char* pattern;
        std::vector<PlaceholderArg> args;
        const char* expected;
    };
    // Of two arguments with the same name the last wins, so "{a}{a}" becomes "22". Inserted text
    // is not searched again: with x set to "{y}", "{x} {y}" gives "{y} Y". Unknown names and
    // unclosed braces stay as they are.
    const Case cases[] = {
        { "Latest release: v{version}, download", { { "version", "1.2.3" } }, "Latest release: v1.2.3, download" },
        { "{a} and {b}", { { "a", "1" } }, "1 and {b}" },
        { "open {a", { { "a", "1" } }, "open {a" },
        { "{a}{a}", { { "a", "1" }, { "a", "2" } }, "22" },
        { "", { { "a", "1" } }, "" },
        { "{}", { { "", "empty" } }, "empty" },
        { "{{a}}", { { "a", "x" } }, "{x}" },
        { "{x} {y}", { { "x", "{y}" }, { "y", "Y" } }, "{y} Y" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pattern);
        EXPECT_EQ (fill (c.pattern, c.args), c.expected);
    }
    EXPECT_EQ (fill (utf8 ("Über {n} — fertig"), { { "n", utf8 ("drei…") } }), utf8 ("Über drei… — fertig"));
}
