/*
 * Checks the log of refused, unsaved and set-aside files by reading it back after the reports are
 * written. Each test makes a temporary home first, because the log's path is derived from the user
 * folder. The tests cover the form of the lines, the size limit with the newest lines kept, and a
 * named pipe standing where the log should be.
 */
#include "resources/ProblemLog.h"

#include "resources/ProductTable.h"
#include "tests/support/NamedPipe.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace meridian
{
namespace
{
// The tests need some valid key and do not depend on which; the table has to hold at least one
// row.
juce::String anyProductKey() { return productKeys()[0]; }
} // namespace

TEST (ProblemLog, EachReportIsOneDatedLineInTheUserFolder)
{
    const vesper::test::TemporaryHome home;
    const auto key = anyProductKey();
    const auto file = juce::File ("/tmp/some where/amp.nam");
    // The reason holds a line break, which has to come out as a space, or the report would take
    // two lines and the count of 3 below would fail.
    ProblemLog::fileRefused (key, file, "namz: not a capture\nsecond line");
    ProblemLog::saveFailed (key, juce::File ("/tmp/standalone.settings"), "No space left on device");
    ProblemLog::keptAside (key, juce::File ("/tmp/settings.json"), juce::File ("/tmp/settings.json.damaged"), "not JSON");

    juce::StringArray lines;
    lines.addLines (ProblemLog::fileFor (key).loadFileAsString());
    lines.removeEmptyStrings();
    ASSERT_EQ (lines.size(), 3);
    // The pattern is split into pieces because two question marks followed by a minus sign form a
    // trigraph, which a compiler may replace with a tilde.
    EXPECT_TRUE (lines[0].matchesWildcard ("????" "-??" "-?? ??:??:??  refused  /tmp/some where/amp.nam: namz: not a capture second line", false)) << lines[0];
    EXPECT_TRUE (lines[1].endsWith ("  not saved  /tmp/standalone.settings: No space left on device")) << lines[1];
    EXPECT_TRUE (lines[2].endsWith ("  kept aside  /tmp/settings.json as settings.json.damaged: not JSON")) << lines[2];
    EXPECT_TRUE (ProblemLog::fileFor (key).isAChildOf (home.get()));
}

TEST (ProblemLog, StaysSmallAndKeepsItsNewestWholeLines)
{
    const vesper::test::TemporaryHome home;
    const auto key = anyProductKey();
    // With 200 characters of reason alone, 2000 reports come to more than 400000 bytes, well past
    // the limit of 131072, so the log has to be shortened along the way.
    const auto why = juce::String::repeatedString ("x", 200);
    for (int i = 0; i < 2000; ++i)
        ProblemLog::fileRefused (key, juce::File ("/tmp/f" + juce::String (i)), why);

    const auto log = ProblemLog::fileFor (key);
    EXPECT_LE (log.getSize(), 131072);
    juce::StringArray lines;
    lines.addLines (log.loadFileAsString());
    lines.removeEmptyStrings();
    ASSERT_GT (lines.size(), 100);
    // A cut in the middle of a line would leave a first line without its date, and the pattern
    // would not match.
    EXPECT_TRUE (lines[0].matchesWildcard ("????" "-??" "-?? ??:??:??  refused  /tmp/f*: x*", false)) << lines[0];
    EXPECT_TRUE (lines[lines.size() - 1].contains ("/tmp/f1999: ")) << lines[lines.size() - 1];
}

TEST (ProblemLog, APipeInTheLogsPlaceIsLeftAloneWithoutWaiting)
{
    const vesper::test::TemporaryHome home;
    const auto key = anyProductKey();
    const auto log = ProblemLog::fileFor (key);
    ASSERT_TRUE (log.getParentDirectory().createDirectory());
    ASSERT_TRUE (vesper::test::NamedPipe::make (log));
    // An ordinary open of a pipe with nobody at the other end waits, so a log that opened its path
    // unchecked would hang its caller.
    EXPECT_TRUE (vesper::test::NamedPipe::finishesUnblocked (log, [&] { ProblemLog::fileRefused (key, juce::File ("/tmp/a"), "why"); }));
}
} // namespace meridian
