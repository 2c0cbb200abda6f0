#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace quillmark::appkit
{
/** One `{name}` placeholder's value. */
struct PlaceholderArg
{
    juce::String name;
    juce::String value;
};

/** The pattern with each `{name}` replaced by the value of the last argument of that name.
    An unknown name, or a "{" without a closing "}", stays in the text as it is. */
juce::String fill (const juce::String& pattern, const std::vector<PlaceholderArg>& args);
} // namespace quillmark::appkit
