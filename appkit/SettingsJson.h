#pragma once

#include <juce_core/juce_core.h>

namespace quillmark::appkit
{
/** Reads the text of a settings file as the framework's JSON reader does, without the integer
    overflow that reader has on a long number or exponent. Text holding a run of more than 12
    digits (9 in an exponent) outside strings is read by a checked parser instead, which leaves out each integer
    no int64 holds, so its key reads back as its default; a number past double's range leaves
    the whole text unread. Any thread. */
class SettingsJson
{
public:
    /** The object or array the text holds, or a void var when it holds neither, nests deeper
        than `meridian::NestingDepth::maxDepth` (the framework's reader recurses per level) or holds more
        than `maxSettingsValues` values (each member is looked up among those before it). */
    [[nodiscard]] static juce::var parse (const juce::String& text);

    /** True when the framework's reader might overflow on a number in `text`. */
    [[nodiscard]] static bool holdsOverlongNumber (const juce::String& text);
};
} // namespace quillmark::appkit
