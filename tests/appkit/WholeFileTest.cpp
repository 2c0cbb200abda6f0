/*
 * Writes 64 KiB over a three-byte file under different file size limits and checks that the target
 * ends up either complete or untouched, then covers targets that cannot be written and the text
 * form with its line ends and encoding.
 */
#include "appkit/WholeFile.h"

#include "tests/support/FileSizeLimit.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

using quillmark::appkit::WholeFile;

TEST (WholeFile, WritesWholeOrLeavesTheOldFileAndSaysSo)
{
    vesper::test::TemporaryFolder folder;
    const auto target = folder.get().getChildFile ("kept.bin");
    ASSERT_TRUE (target.replaceWithText ("old"));
    juce::MemoryBlock big (64 * 1024);
    big.fillWith (7);

    struct Case { const char* what; juce::int64 limit; bool written; };
    // The block is 65,536 bytes: a limit of 16 stops it at the start, 61,440 only near the end,
    // and 1,048,576 not at all.
    for (const auto& c : { Case { "a full disk", 16, false }, Case { "a disk that takes a few bytes more", 60 * 1024, false },
                           Case { "room enough", 1 << 20, true } })
    {
        SCOPED_TRACE (c.what);
        bool written = false;
        {
            // The limit lasts for this block only, so that the later restore of the old text is
            // not held to it.
            vesper::test::FileSizeLimit limit ((rlim_t) c.limit);
            ASSERT_TRUE (limit.ok);
            written = WholeFile::write (target, big.getData(), big.getSize());
        }
        EXPECT_EQ (written, c.written);
        EXPECT_EQ (target.getSize(), c.written ? (juce::int64) big.getSize() : 3);
        EXPECT_EQ (folder.get().findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false).size(), 1);
        EXPECT_EQ (folder.get().findChildFiles (juce::File::findFiles, false).size(), 1) << "no hidden part is left behind";
        ASSERT_TRUE (target.replaceWithText ("old"));
    }

    EXPECT_FALSE (WholeFile::write (folder.get(), "x", 1)) << "a folder is not replaced";
    EXPECT_TRUE (folder.get().isDirectory());
    EXPECT_FALSE (WholeFile::write (folder.get().getChildFile ("kept.bin/inner"), "x", 1));

    EXPECT_TRUE (WholeFile::writeText (target, "a\nb\r\nc", "\r\n"));
    EXPECT_EQ (target.loadFileAsString(), "a\r\nb\r\nc");
    // Two bytes for each accented letter and one for the t make 5; a mark would add three.
    EXPECT_TRUE (WholeFile::writeText (target, juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9")));
    EXPECT_EQ (target.getSize(), 5) << "UTF-8 with no byte order mark";
}
