// Arbitrary text as a remembered input choice of the stand-alone settings: it parses to a choice
// on inputs 1 to 64 or to nothing, and a parsed choice writes back to the same text's meaning.
#include "app/inputs/Picker.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using meridian::standaloneInputs::Picker;
    const auto* chars = reinterpret_cast<const char*> (data);
    if (size > 4096 || ! juce::CharPointer_UTF8::isValidString (chars, static_cast<int> (size)))
        return 0;
    const auto choice = Picker::parseChoice (juce::String::fromUTF8 (chars, static_cast<int> (size)));
    if (! choice)
        return 0;
    const bool inRange = choice->first >= 0 && choice->first < Picker::maxInputs
                         && (choice->mode == Picker::single || (choice->second >= 0 && choice->second < Picker::maxInputs));
    const auto again = Picker::parseChoice (Picker::choiceText (*choice));
    if (! inRange || ! again || ! again->sameAs (*choice))
        std::abort();
    return 0;
}
