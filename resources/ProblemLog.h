#pragma once

#include <juce_core/juce_core.h>

namespace meridian
{
/** "problems.log" in the product's user folder: one dated line for each file the program
    refused to use and each save that failed, so that nothing is dropped without a word; each
    line goes to the standard error too. Kept
    under 128 KiB (cut back to its last 64 KiB of whole lines). Any thread but the audio thread;
    never throws. */
class ProblemLog
{
public:
    static constexpr const char* fileName = "problems.log";

    /** The log of the product with this key. */
    static juce::File fileFor (const juce::String& productKey);

    /** "refused  <full path>: <why>". */
    static void fileRefused (const juce::String& productKey, const juce::File& file, const juce::String& why) noexcept;

    /** "not saved  <full path>: <why>". */
    static void saveFailed (const juce::String& productKey, const juce::File& file, const juce::String& why) noexcept;

    /** "kept aside  <full path> as <kept as>: <why>". */
    static void keptAside (const juce::String& productKey, const juce::File& file, const juce::File& keptAs, const juce::String& why) noexcept;

    /** Line breaks and tabs made spaces, so that one report stays one line. */
    static juce::String oneLine (const juce::String& text);
};
} // namespace meridian
