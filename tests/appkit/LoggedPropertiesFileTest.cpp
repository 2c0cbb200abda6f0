/*
 * Drives one settings file through failing and working saves and counts the matching lines in the
 * problem log on disk. The temporary home is in place before the log's path is looked up, and the
 * scope of each read-only guard decides which saves can work. Lines are counted over the whole
 * log, so each later count builds on the earlier ones.
 */
#include "appkit/LoggedPropertiesFile.h"
#include "processor/edition/Product.h"
#include "resources/ProblemLog.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

using quillmark::appkit::LoggedPropertiesFile;

namespace
{
// Counts lines, not occurrences: a line that holds the part twice still adds one. A log that does
// not exist loads as empty text and gives 0.
int linesHolding (const juce::File& log, const juce::String& part)
{
    juce::StringArray lines;
    lines.addLines (log.loadFileAsString());
    int count = 0;
    for (const auto& line : lines)
        count += line.contains (part) ? 1 : 0;
    return count;
}
} // namespace

// The stand-alone's settings at shutdown, and the update store's when it goes.
TEST (LoggedPropertiesFile, AFailedSaveIsLoggedOnceUntilASaveWorksAgain)
{
    const vesper::test::TemporaryHome home;
    const auto key = meridian::vesperProduct().keyText();
    const auto log = meridian::ProblemLog::fileFor (key);
    const auto folder = home.get().getChildFile ("settings here");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("standalone.settings");
    // The text stops at the opening bracket, so whatever the log writes after it does not affect
    // the match.
    const auto notSaved = "  not saved  " + file.getFullPathName() + ": the folder is read-only (";
    {
        LoggedPropertiesFile settings (file, juce::PropertiesFile::Options(), key);
        {
            vesper::test::ReadOnlyFolder readOnly (folder);
            VESPER_REQUIRE_READ_ONLY (readOnly);
            settings.setValue ("filterState", "abc");
            EXPECT_FALSE (settings.saveIfNeededOrLog());
            EXPECT_EQ (linesHolding (log, notSaved), 1) << log.loadFileAsString();
            settings.setValue ("windowX", 10);
            EXPECT_FALSE (settings.saveIfNeededOrLog());
            EXPECT_EQ (linesHolding (log, notSaved), 1) << "a folder that stays read-only gives one line";
        }
        // The guard has gone, so the values kept in memory since the failed saves now reach the
        // disk.
        EXPECT_TRUE (settings.saveIfNeededOrLog());
    }
    // Read through a new, plain PropertiesFile, so the value comes from the disk and not from the
    // object that wrote it.
    EXPECT_EQ (juce::PropertiesFile (file, juce::PropertiesFile::Options()).getIntValue ("windowX"), 10);

    {
        vesper::test::ReadOnlyFolder readOnly (folder);
        // Declared after the guard and so destroyed before it: the last save runs while the folder
        // is still read-only, and the count goes from 1 to 2.
        LoggedPropertiesFile settings (file, juce::PropertiesFile::Options(), key);
        settings.setValue ("windowX", 30);
    } // the last try, when the file goes
    EXPECT_EQ (linesHolding (log, notSaved), 2);
}
