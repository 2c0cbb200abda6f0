/*
 * Checks that a file polled again and again is logged once. The return value of note tells whether
 * a line was written, and the log is read back to confirm it. What has been noted is held apart
 * for each log, so the same key and file count as new under another user folder.
 */
#include "resources/RefusalLog.h"

#include "tests/support/ProblemLogLines.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace meridian
{
TEST (RefusalLog, EachFileGoesToEachLogOncePerRun)
{
    const vesper::test::TemporaryHome home;
    const juce::String key = "VesperAmp";
    const juce::File amp ("/tmp/refusal-log/amp.nam"), cab ("/tmp/refusal-log/cab.wav");

    EXPECT_TRUE (RefusalLog::note (key, amp, "namz: not a capture"));
    EXPECT_FALSE (RefusalLog::note (key, amp, "namz: not a capture")) << "a second poll adds nothing";
    EXPECT_FALSE (RefusalLog::note (key, amp, "another reason")) << "nor a second reason for the same file";
    EXPECT_TRUE (RefusalLog::note (key, cab, "empty file"));

    const auto lines = vesper::test::problemLogLines (key);
    // Four calls, two lines: the repeated calls for amp.nam left no trace. The check stops the
    // test before the lines are indexed.
    ASSERT_EQ (lines.size(), 2);
    EXPECT_TRUE (lines[0].endsWith ("  refused  /tmp/refusal-log/amp.nam: namz: not a capture")) << lines[0];
    EXPECT_TRUE (lines[1].endsWith ("  refused  /tmp/refusal-log/cab.wav: empty file")) << lines[1];

    {
        const vesper::test::TemporaryHome other; // another user folder: its log starts afresh
        EXPECT_TRUE (RefusalLog::note (key, amp, "namz: not a capture"));
        EXPECT_EQ (vesper::test::problemLogLines (key).size(), 1);
    }
    // Back in the first home, its log still holds its two lines, so the note made in the inner
    // block went only to the other folder.
    EXPECT_EQ (vesper::test::problemLogLines (key).size(), 2);
}
} // namespace meridian
