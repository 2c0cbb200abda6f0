#pragma once

#include <juce_core/juce_core.h>

namespace quillmark::appkit
{
/** A save that failed, told to the problem log with a reason found afterwards from the
    file's folder (the write's own error is gone by then): read-only, full, or either. Any
    thread but the audio thread. */
struct SaveFailure
{
    /** "the folder is read-only (<system text>)", "the disk is full", or "the disk is full or
        the folder is read-only" when neither shows. */
    [[nodiscard]] static juce::String why (const juce::File& target);

    /** A "not saved" line for `target` in the problem log of `productKey` (none for an empty key). */
    static void report (const juce::String& productKey, const juce::File& target);
};
} // namespace quillmark::appkit
