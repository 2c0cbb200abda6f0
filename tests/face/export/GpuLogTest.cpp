/*
 * Checks a log that adds one time-stamped line per call to a file in the user's folder, and the
 * process-wide pointer through which other code reaches the writer. The tests that write make a
 * TemporaryHome first, so the file each one reads starts out absent and holds its own lines alone.
 * A line is built from who writes, the GL description and a message, all flattened to one line of
 * text. The two sink tests share a global pointer and set it back to null at their end, as each
 * begins by expecting null.
 */
#include "face/export/GpuLog.h"
#include "face/export/GpuLogSinkScope.h"
#include "resources/UserFolders.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>

namespace
{
using namespace meridian;

// Looked up anew on every call, since the path depends on the home folder in force at that moment;
// a cached file would point into an earlier test's home.
juce::File logFile() { return userFolder ("VesperAmp").getChildFile ("gpu.log"); }

TEST (GpuLog, SingleLineFlattensAndCutsTexts)
{
    struct Case
    {
        const char* name;
        juce::String in, out;
    };
    // CR LF counts as one break and gives one " / ", while three bare line feeds in a row give
    // three. The limit is 3000 characters before the dots: 5000 come out as 3003, and exactly 3000
    // stay as they are.
    const Case cases[] = {
        { "CR LF, tab and two lines", "  first\r\nsecond\tpart\rthird \n", "first / second part / third" },
        { "plain", "one line", "one line" },
        { "blank lines", "a\n\n\nb", "a /  /  / b" },
        { "empty", "", "" },
        { "long", juce::String::repeatedString ("x", 5000), juce::String::repeatedString ("x", 3000) + "..." },
        { "exactly the limit", juce::String::repeatedString ("y", 3000), juce::String::repeatedString ("y", 3000) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (face::singleLine (c.in), c.out);
    }
}

TEST (GpuLog, WritesOneLineForTheEditionItNames)
{
    vesper::test::TemporaryHome home;
    // An empty GL text is written as "no context". The two spaces in the first name matter: the
    // same name with one space is refused further down.
    face::writeGpuLog ("Vesper Amp  Standalone", "", "the sky: this GL runs no shaders");
    face::writeGpuLog ("Vesper Amp", "llvmpipe / Mesa / 4.5", "the sky: its shader did not build \xe2\x80\x94 fragment: 0:1(1): error\nline two");
    juce::StringArray lines;
    lines.addLines (logFile().loadFileAsString().trimEnd());
    ASSERT_EQ (lines.size(), 2);
    // "2026-12-31 20:00:00  " and then the line.
    EXPECT_TRUE (std::regex_match (lines[0].substring (0, 21).toStdString(), std::regex (R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d  )")));
    // 21 skips the stamp: 10 characters of date, a space, 8 of time and two spaces.
    EXPECT_EQ (lines[0].substring (21), "Vesper Amp  Standalone  |  GL: no context  |  the sky: this GL runs no shaders");
    EXPECT_EQ (lines[1].substring (21), juce::String::fromUTF8 ("Vesper Amp  |  GL: llvmpipe / Mesa / 4.5  |  the sky: its shader did not build \xe2\x80\x94 fragment: 0:1(1): error / line two"));
}

TEST (GpuLog, BytesThatAreNotTextBecomeQuestionMarks)
{
    vesper::test::TemporaryHome home;
    using namespace std::string_literals;
    // The s suffix makes a std::string of the full length; a plain literal would end at the
    // embedded NUL when converted.
    const auto driver = "bad \xe9\x01 byte\0 and a NUL"s;
    face::writeGpuLog ("Vesper Amp", driver, "caf\xc3\xa9 \xff");
    const auto line = logFile().loadFileAsString().substring (21).trimEnd();
    EXPECT_EQ (line, juce::String ("Vesper Amp  |  GL: bad ?\x01 byte and a NUL  |  caf?? ?"));
}

TEST (GpuLog, AnUnknownWhoOrAnUnwritableFolderWritesNothing)
{
    vesper::test::TemporaryHome home;
    face::writeGpuLog ("Vesper Amp Standalone", "", "one space");
    face::writeGpuLog ("Vesper", "", "short");
    face::writeGpuLog ("", "", "empty");
    // None of the three names is accepted, and a refused name does not even create the file.
    EXPECT_FALSE (logFile().exists());

    // A folder that cannot be made (a file stands in its way; read-only rights do not stop root).
    const auto maker = home.get().getChildFile (".config").getChildFile ("Tolland Rook");
    ASSERT_TRUE (maker.getParentDirectory().createDirectory());
    ASSERT_TRUE (maker.replaceWithText ("in the way"));
    EXPECT_NO_THROW (face::writeGpuLog ("Vesper Amp", "", "nowhere to go"));
    EXPECT_FALSE (logFile().exists());
    // The file in the way must keep its text: the failed write may not replace or remove it to
    // make room for the folder.
    EXPECT_EQ (maker.loadFileAsString(), "in the way");
}

TEST (GpuLog, AFullLogKeepsItsLastWholeLines)
{
    vesper::test::TemporaryHome home;
    ASSERT_TRUE (logFile().getParentDirectory().createDirectory());
    juce::String old;
    // Each line is 9 + 6 + 1 + 80 characters and a break, 97 in all, so the loop ends after 2700
    // lines at 261900. The z line then adds 99 characters and a break to reach 262000 exactly. All
    // of it is ASCII, so characters equal bytes.
    for (int i = 0; old.length() < 262000 - 100; ++i)
        old << "old line " << juce::String (i).paddedLeft ('0', 6) << " " << juce::String::repeatedString ("-", 80) << "\n";
    old = old.substring (0, 262000 - 1).upToLastOccurrenceOf ("\n", true, false);
    old << juce::String::repeatedString ("z", 262000 - old.length() - 1) << "\n";
    ASSERT_EQ (old.length(), 262000);
    ASSERT_TRUE (logFile().replaceWithData (old.toRawUTF8(), old.getNumBytesAsUTF8()));

    face::writeGpuLog ("Vesper Amp", "renderer", juce::String::repeatedString ("m", 160).toStdString());
    const auto kept = logFile().loadFileAsString();
    // The 300 leave room for the new line, which is 213 characters and its break; the 200 below
    // allow for the part line dropped at the front.
    EXPECT_LE (kept.length(), 131072 + 300);
    EXPECT_GT (kept.length(), 131072 - 200);
    EXPECT_TRUE (kept.startsWith ("old line ")); // starts after a line break
    // The inner call takes off the final break and the outer one the newest line. What remains
    // must be the unchanged end of the old text.
    EXPECT_TRUE (old.endsWith (kept.upToLastOccurrenceOf ("\n", false, false).upToLastOccurrenceOf ("\n", true, false)));
    EXPECT_TRUE (kept.trimEnd().fromLastOccurrenceOf ("\n", false, false).endsWith (juce::String::repeatedString ("m", 160)));

    // Below the bound nothing is cut.
    const auto before = logFile().getSize();
    face::writeGpuLog ("Vesper Amp", "renderer", "small");
    EXPECT_GT (logFile().getSize(), before);
    // The log is now well below the bound, so the earlier text must stay in front and the new line
    // only be added.
    EXPECT_TRUE (logFile().loadFileAsString().startsWith (kept));
}

TEST (GpuLog, TheSinkIsOneProcessWidePointer)
{
    EXPECT_EQ (face::gpuLogSink(), nullptr);
    face::setGpuLogSink (&face::writeGpuLog);
    EXPECT_EQ (face::gpuLogSink(), &face::writeGpuLog);
    face::setGpuLogSink (nullptr);
}

// Does nothing; only its address matters, as a sink that differs from writeGpuLog.
void otherSink (const std::string&, const std::string&, const std::string&) {}

TEST (GpuLog, TheSinkStaysWhileAnyScopeHoldsItAndTheEarlierOneComesBackAfterTheLast)
{
    ASSERT_EQ (face::gpuLogSink(), nullptr);
    face::setGpuLogSink (&otherSink);
    auto first = std::make_unique<face::GpuLogSinkScope> (&face::writeGpuLog);
    EXPECT_EQ (face::gpuLogSink(), &face::writeGpuLog);
    {
        face::GpuLogSinkScope second (&face::writeGpuLog);
        // If each scope simply put back what it had found, this would restore otherSink while the
        // second scope is still open, and the second would later leave writeGpuLog behind for
        // good. The earlier sink may return only when the last scope ends.
        first.reset(); // the first editor closes while the second is open
        EXPECT_EQ (face::gpuLogSink(), &face::writeGpuLog);
    }
    EXPECT_EQ (face::gpuLogSink(), &otherSink);
    face::setGpuLogSink (nullptr);
}
} // namespace
