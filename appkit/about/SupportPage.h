#pragma once

#include <juce_core/juce_core.h>

namespace quillmark::appkit
{
/** The support page's address for an edition. */
struct SupportPage
{
    /** Lower case, only a-z, 0-9 and "-"; no "-" first or after another, one trailing "-"
        dropped ("--Vesper  Amp--" → "vesperamp"). */
    static juce::String slugOf (const juce::String& id);

    /** `link` (its own query first), then "from" = the id's slug when not empty,
        "platform" = "linux", and "format" = the format in lower-case letters and digits when
        not empty. */
    static juce::URL urlFor (const juce::String& id, const juce::String& link, const juce::String& format);
};
} // namespace quillmark::appkit
