#pragma once

#include <juce_core/juce_core.h>

namespace meridian
{
/** A text log that stays small: `append` adds one line, and a log that would pass `limitBytes`
    is first cut back to its last `keptBytes` of whole lines (only that tail is read). A pipe or
    device in the log's place is left alone, so the writer never blocks. Serialised by a
    process-wide mutex; any thread but the audio thread; never throws, failures write nothing. */
class LogFile
{
public:
    LogFile (juce::File file, juce::int64 limitBytes, juce::int64 keptBytes);

    /** Appends "<local time>  <line>\n", creating the log and its folder when missing. */
    void append (const juce::String& line) const noexcept;

    /** "YYYY-MM-DD hh:mm:ss", local time. */
    static juce::String timeStamp();

private:
    juce::File file;
    juce::int64 limitBytes;
    juce::int64 keptBytes;
};
} // namespace meridian
