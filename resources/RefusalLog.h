#pragma once

#include <juce_core/juce_core.h>

namespace meridian
{
/** The problem log's "refused" lines, each file once per run of the program: a file refused
    again (a second scan, a poll, a repeated load) adds nothing to the log it went to. Files
    are told apart by their full path and logs by theirs, so a log in another user folder
    starts afresh. Any thread but the audio thread; never throws. */
class RefusalLog
{
public:
    /** `ProblemLog::fileRefused` unless this run already logged `file` there; true when written. */
    static bool note (const juce::String& productKey, const juce::File& file, const juce::String& why) noexcept;
};
} // namespace meridian
