#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace quillmark::appkit
{
/** Reads one environment variable; an unset one reads as the empty text. */
using EnvironmentReader = std::function<juce::String (const char* name)>;

/** An environment variable's value as text; empty for a null value or bytes that are not
    valid UTF-8 (JUCE's text operations must never see those). */
juce::String environmentText (const char* value);

/** A supported two-letter code for a language code such as "de-DE" or " pt_BR "; "en" for
    anything unknown. */
juce::String normaliseLanguage (const juce::String& code);

/** The user's first preferred language from LANGUAGE (its first entry), LC_ALL, LC_MESSAGES
    or LANG, the first that is set and not empty, without its ".charset" and "@modifier";
    normalised. "en" when none is set. */
juce::String languageFromEnvironment (const EnvironmentReader& environment);

/** The process's language, read from the environment on the first call and kept for the run
    (thread-safe first call). */
juce::String currentLanguage();

/** The translation of an English text into a language, by exact lookup; the text itself when
    the language or the pair is missing. */
juce::String tr (const juce::String& english, const juce::String& language);

/** The translation into `currentLanguage`. */
juce::String tr (const juce::String& english);
} // namespace quillmark::appkit
