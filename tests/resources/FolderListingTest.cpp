/*
 * Checks that listing a folder gives the entries JUCE would give, minus those whose names are not
 * valid UTF-8. The bad names are created with POSIX calls from raw bytes, since a JUCE string
 * cannot hold them, and a guard object removes them before the surrounding folder is cleaned up.
 * The second test puts the same names beside a cabinet response and a preset, and checks that the
 * lists built on top still hold their good entries.
 */
#include "cabinets/IrFileList.h"
#include "processor/channels/PresetFile.h"
#include "resources/FolderListing.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace meridian;

namespace
{
// Names a file system takes but the framework cannot hold: an overlong NUL, a cut sequence, a
// surrogate.
const std::vector<std::string> illFormedNames { "ab\xC0\x80" "cd.wav", "x\xE2\x82.wav", "\xED\xA0\x80.vesperamp" };

/** Files made from raw names, removed again before the folder around them is (the framework's
    own removal lists the folder, which such names would overflow). */
class RawNamedFiles
{
public:
    // Each path is stored before its file is opened, so the destructor tries to remove it whatever
    // the open returned.
    RawNamedFiles (const juce::File& folder, const std::vector<std::string>& names)
    {
        for (const auto& name : names)
        {
            paths.push_back (folder.getFullPathName().toStdString() + "/" + name);
            const int fd = ::open (paths.back().c_str(), O_CREAT | O_WRONLY, 0644);
            // An EXPECT because GoogleTest's ASSERT macros return from the function and cannot be
            // used in a constructor.
            EXPECT_GE (fd, 0) << paths.back();
            if (fd >= 0)
                ::close (fd);
        }
    }
    // Locals are destroyed in reverse order, so an object of this class must be declared after the
    // temporary folder it writes to.
    ~RawNamedFiles()
    {
        for (const auto& path : paths)
            ::unlink (path.c_str());
    }
    // A copy would hold the same paths and delete the files as soon as it went away, while the
    // first object still needed them.
    RawNamedFiles (const RawNamedFiles&) = delete;
    RawNamedFiles& operator= (const RawNamedFiles&) = delete;

private:
    std::vector<std::string> paths;
};

// A directory is listed in no fixed order, so both sides of a comparison are sorted, here with
// case taken into account.
juce::StringArray sortedNames (const juce::Array<juce::File>& files)
{
    juce::StringArray names;
    for (const auto& file : files)
        names.add (file.getFileName());
    names.sort (false);
    return names;
}
} // namespace

TEST (FolderListing, ListsWhatTheFrameworkListsLessNamesThatAreNotUtf8)
{
    vesper::test::TemporaryFolder temporary;
    const auto folder = temporary.get();
    // Made from the whole path: getChildFile would take "~5.wav" for a home folder.
    for (const char* name : { "ok.wav", "Song.WAV", ".hidden.wav", "notes.txt", "~5.wav" })
        ASSERT_TRUE (juce::File (folder.getFullPathName() + "/" + name).replaceWithText ("x"));
    ASSERT_TRUE (folder.getChildFile ("sub").createDirectory());
    // JUCE calls this on the target and passes the link as the argument, so "link" points to "sub"
    // and, below, "broken" points to a path that does not exist.
    ASSERT_TRUE (folder.getChildFile ("sub").createSymbolicLink (folder.getChildFile ("link"), false));
    ASSERT_TRUE (folder.getChildFile ("nowhere").createSymbolicLink (folder.getChildFile ("broken"), false));
    const RawNamedFiles illFormed (folder, illFormedNames);

    struct Case
    {
        const char* name;
        int what;
        const char* wildcards;
        juce::StringArray expected;
    };
    // None of the bad names is expected, even under "*". A broken link cannot be followed to a
    // folder, so it counts as a file. Wildcards respect case: "*.wav" leaves out "Song.WAV", and
    // the space after the semicolon in the last row is not part of the second pattern.
    const Case cases[] {
        { "everything", juce::File::findFilesAndDirectories, "*",
          { ".hidden.wav", "broken", "link", "notes.txt", "ok.wav", "Song.WAV", "sub", "~5.wav" } },
        { "no hidden ones", juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*",
          { "broken", "link", "notes.txt", "ok.wav", "Song.WAV", "sub", "~5.wav" } },
        { "folders, links to them included", juce::File::findDirectories, "*", { "link", "sub" } },
        { "files, a broken link included", juce::File::findFiles, "*", { ".hidden.wav", "broken", "notes.txt", "ok.wav", "Song.WAV", "~5.wav" } },
        { "a case-sensitive wildcard", juce::File::findFiles, "*.wav", { ".hidden.wav", "ok.wav", "~5.wav" } },
        { "a list of wildcards", juce::File::findFiles, "*.txt; *.WAV", { "notes.txt", "Song.WAV" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Sorting works in place and the case is const, so a copy is sorted.
        auto expected = c.expected;
        expected.sort (false);
        const auto listed = FolderListing::children (folder, c.what, c.wildcards);
        EXPECT_EQ (sortedNames (listed), expected);
        for (const auto& file : listed)
            EXPECT_EQ (file.getParentDirectory(), folder) << file.getFullPathName(); // "~5.wav" is no home folder
    }
    // A path that is a file, or does not exist, gives an empty list.
    EXPECT_TRUE (FolderListing::children (folder.getChildFile ("ok.wav"), juce::File::findFilesAndDirectories).isEmpty());
    EXPECT_TRUE (FolderListing::children (folder.getChildFile ("missing"), juce::File::findFilesAndDirectories).isEmpty());
}

TEST (FolderListing, AFileNameThatIsNotUtf8LeavesTheResponseAndPresetListsWhole)
{
    vesper::test::TemporaryFolder home;
    vesper::test::EnvironmentScope environment;
    // Both variables have to be set before the preset folder is looked up below, so that it falls
    // inside the temporary home.
    environment.set ("HOME", home.get().getFullPathName());
    environment.set ("XDG_CONFIG_HOME", home.get().getChildFile ("config").getFullPathName());

    const auto responses = home.get().getChildFile ("responses");
    // create() also makes the missing parent folders, so this one call sets up "responses" and
    // "deep".
    ASSERT_TRUE (responses.getChildFile ("deep/cab.wav").create());
    const RawNamedFiles badResponses (responses, illFormedNames);
    // The search goes into subfolders, so the bad names are put on both levels; the one good file
    // is on the lower.
    const RawNamedFiles deeperBadResponses (responses.getChildFile ("deep"), illFormedNames);
    EXPECT_EQ (sortedNames (filesBelow (responses)), juce::StringArray { "cab.wav" });

    const channels::PresetFile presets ("VesperAmp");
    ASSERT_TRUE (presets.folder().getChildFile ("Lead.vesperamp").replaceWithText ("<x/>"));
    // One of the bad names ends in .vesperamp, so the extension alone would not keep it out of the
    // preset list.
    const RawNamedFiles badPresets (presets.folder(), illFormedNames);
    const auto listed = presets.list();
    ASSERT_EQ (listed.size(), 1u);
    EXPECT_EQ (listed[0].name, "Lead");
}
