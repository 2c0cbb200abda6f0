/*
 * Splits joined words for display and sorts value texts into off words and switch words, working
 * on copies of the text.
 */
#include "face/console/ValueWords.h"

namespace meridian::face
{
juce::String splitCamelCase (const juce::String& text)
{
    juce::String out;
    juce::juce_wchar previous = 0;
    for (auto c : text)
    {
        // The previous character starts as 0, so a leading capital gets no space, and "EQGain"
        // stays whole because its G follows a capital.
        if (juce::CharacterFunctions::isUpperCase (c) && juce::CharacterFunctions::isLowerCase (previous))
            out << ' ';
        out << juce::String::charToString (c);
        previous = c;
    }
    return out;
}

bool isOffWord (const juce::String& text)
{
    const auto word = text.trim().toLowerCase();
    return word == "off" || word == "0" || word == "false" || word == "no";
}

bool isSwitchWord (const juce::String& text)
{
    const auto word = text.trim();
    const auto lower = word.toLowerCase();
    if (lower == "off" || lower == "on")
        return true;
    // containsOnly holds for an empty string, hence the separate emptiness test.
    return word.isNotEmpty() && word.containsOnly ("0123456789.+-");
}
} // namespace meridian::face
