#pragma once

#include <juce_core/juce_core.h>

namespace meridian::face
{
/** What one import left out, by kind, and the text of its "Not added" box: files over the
    8 MiB limit, files that are not readable audio, files that would not copy, and archives
    whose import was cut short at the limits of one import. */
struct CabinetRefusals
{
    juce::StringArray tooLarge;
    juce::StringArray unreadable;
    juce::StringArray notCopied;
    juce::StringArray cutShort; // archive file names

    [[nodiscard]] bool isEmpty() const noexcept;
    /** The names of each kind, one a line, each block followed by why. */
    [[nodiscard]] juce::String message() const;
};
} // namespace meridian::face
