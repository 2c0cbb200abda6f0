/*
 * Checks that BoundedFile reads regular files up to a byte cap and reports every other case by its
 * outcome, without blocking. One table runs many kinds of path through inspect, read, readTail and
 * readText; the other tests cover the end of a large log and the decoding of text, compared with
 * JUCE's own. Large files are sparse, so they have their full length without that much data being
 * written.
 */
#include "resources/BoundedFile.h"
#include "tests/support/DamagedFiles.h"
#include "tests/support/Fixtures.h"
#include "tests/support/NamedPipe.h"

#include <gtest/gtest.h>

#include <functional>

using meridian::BoundedFile;
using vesper::test::DamagedFiles;
using vesper::test::NamedPipe;
using Outcome = BoundedFile::Outcome;

TEST (BoundedFile, ReadsOnlyRegularFilesWithinTheCap)
{
    constexpr std::int64_t cap = 1000;
    // make sets up the path and returns whether that worked. The cap is inclusive: 1000 bytes are
    // read, 1001 are too large.
    const struct
    {
        const char* name;
        std::function<bool (const juce::File&)> make;
        Outcome outcome;
    } cases[] = {
        { "a small file", [] (const juce::File& f) { return f.replaceWithText ("ten bytes!"); }, Outcome::read },
        { "an empty file", [] (const juce::File& f) { return f.create().wasOk(); }, Outcome::read },
        { "exactly the cap", [] (const juce::File& f) { return DamagedFiles::sparse (f, cap); }, Outcome::read },
        { "one byte past the cap", [] (const juce::File& f) { return DamagedFiles::sparse (f, cap + 1); }, Outcome::tooLarge },
        { "a sparse giant", [] (const juce::File& f) { return DamagedFiles::sparse (f, std::int64_t { 200 } << 20); }, Outcome::tooLarge },
        { "a link to a small file", [] (const juce::File& f) { return f.getSiblingFile ("target").replaceWithText ("x") && DamagedFiles::linkTo (f, "target"); }, Outcome::read },
        { "a link to /dev/zero", [] (const juce::File& f) { return DamagedFiles::linkTo (f, "/dev/zero"); }, Outcome::notRegular },
        { "a link to /dev/urandom", [] (const juce::File& f) { return DamagedFiles::linkTo (f, "/dev/urandom"); }, Outcome::notRegular },
        { "a dangling link", [] (const juce::File& f) { return DamagedFiles::linkTo (f, "nowhere"); }, Outcome::missing },
        { "a named pipe", NamedPipe::make, Outcome::notRegular },
        { "a folder", [] (const juce::File& f) { return f.createDirectory().wasOk(); }, Outcome::notRegular },
        { "nothing", [] (const juce::File&) { return true; }, Outcome::missing },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new folder for each case, since every case uses the same file name and some put a link
        // or a folder there.
        vesper::test::TemporaryFolder folder;
        const auto file = folder.get().getChildFile ("settings");
        ASSERT_TRUE (c.make (file));
        EXPECT_EQ (BoundedFile::inspect (file, cap), c.outcome);
        // Opening a pipe for reading normally waits for a writer, so a reader that opened it
        // without care would hang the test; here the calls have to finish by themselves.
        EXPECT_TRUE (NamedPipe::finishesUnblocked (file, [&]
        {
            const auto read = BoundedFile::read (file, cap);
            EXPECT_EQ (read.outcome, c.outcome);
            // A refused file gives no bytes at all, not the first 1000 of them.
            EXPECT_EQ (static_cast<juce::int64> (read.bytes.getSize()), read.isRead() ? file.getSize() : 0);
            // The size of the whole file does not matter for a tail, so tooLarge turns into read;
            // the other outcomes stay as they are.
            EXPECT_EQ (BoundedFile::readTail (file, cap).outcome, c.outcome == Outcome::tooLarge ? Outcome::read : c.outcome);
            // readText returns only a string, so a refused file shows up as empty text.
            if (c.outcome != Outcome::read)
            {
                EXPECT_TRUE (BoundedFile::readText (file, cap).isEmpty());
            }
        }));
    }
}

TEST (BoundedFile, ATailIsReadWithoutWhatComesBefore)
{
    vesper::test::TemporaryFolder folder;
    const auto log = folder.get().getChildFile ("gpu.log");
    ASSERT_TRUE (DamagedFiles::sparse (log, std::int64_t { 100 } << 20));
    {
        // A JUCE output stream opened on an existing file appends to it. The inner scope closes
        // it, so the text is on disk before the tail is read.
        juce::FileOutputStream out (log);
        ASSERT_TRUE (out.openedOk());
        out << "second last\nlast line\n";
    }
    // "last line\n" is exactly 10 bytes, so the tail starts right after the previous line's
    // newline.
    const auto tail = BoundedFile::readTail (log, 10);
    ASSERT_TRUE (tail.isRead());
    EXPECT_EQ (tail.bytes.toString(), "last line\n");
    EXPECT_EQ (BoundedFile::readTail (log, 0).bytes.getSize(), 0u);

    const auto shortFile = folder.get().getChildFile ("short");
    ASSERT_TRUE (shortFile.replaceWithText ("abc"));
    // Asking for more than the file holds gives the whole file.
    EXPECT_EQ (BoundedFile::readTail (shortFile, 10).bytes.toString(), "abc");
}

TEST (BoundedFile, TextIsDecodedAsTheFrameworkDecodesAFile)
{
    vesper::test::TemporaryFolder folder;
    const auto file = folder.get().getChildFile ("midi.txt");
    // A byte order mark alone once made the decoder read past the bytes.
    const char* const texts[] = { "plain", "\xef\xbb\xbf" "with a BOM", "\xff\xfe" "u\0t\0f\0" "1\0" "6\0", "\xc3\xa9t\xc3\xa9", "\xef\xbb\xbf", "" };
    const int sizes[] = { 5, 13, 10, 6, 3, 0 };
    for (int i = 0; i < 6; ++i)
    {
        ASSERT_TRUE (file.replaceWithData (texts[i], static_cast<std::size_t> (sizes[i])));
        // The expected text is whatever JUCE makes of the same bytes, so both have to agree on
        // byte order marks too.
        EXPECT_EQ (BoundedFile::readText (file, BoundedFile::textBytes), file.loadFileAsString()) << i;
    }

    // Except what the framework takes for UTF-8 but is ill-formed: an overlong NUL (which its
    // strings would copy past their end) and a surrogate become U+FFFD, and the text stays usable.
    const char damaged[] = "<?xml?>a\xc0\x80" "b\xed\xa0\x80" "c";
    // The - 1 leaves out the literal's closing NUL, which is not part of the file.
    ASSERT_TRUE (file.replaceWithData (damaged, sizeof damaged - 1));
    const auto text = BoundedFile::readText (file, BoundedFile::textBytes);
    // Each bad byte is replaced separately: two marks for C0 80 and three for ED A0 80.
    EXPECT_EQ (text, juce::String::fromUTF8 ("<?xml?>a\xef\xbf\xbd\xef\xbf\xbd" "b\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" "c"));
    // After "?>" come a, two marks, b, three marks and c: 1 + 2 + 1 + 3 + 1 = 8.
    EXPECT_EQ (text.fromFirstOccurrenceOf ("?>", false, false).length(), 8);
}
