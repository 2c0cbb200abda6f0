#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace quillmark::appkit
{
/** An English text of the application kit and its translation, both UTF-8. */
struct TextPair
{
    juce::String english;
    juce::String translated;
};

/** One supported language: its two-letter code and its pairs ("en" has none; every other
    language has one pair per key, in the order of `textKeys`). */
struct LanguageTable
{
    juce::String code;
    std::vector<TextPair> pairs;
};

/** The English texts that have translations, in table order. */
const std::vector<juce::String>& textKeys();

/** Every supported language: en, de, uk, ru, cs, es, fr, it, pl, pt, ro, tr. */
const std::vector<LanguageTable>& languageTables();

/** The table of a code of exactly two bytes, compared as it is; null for any other code. */
const LanguageTable* languageTable (const juce::String& code);
} // namespace quillmark::appkit
