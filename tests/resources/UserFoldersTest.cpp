/*
 * Checks where a product's user and factory folders lie, how an older user folder is moved into
 * the present one, and how the list of a response set is read. The environment variables decide
 * the paths, so the tests that look up folders set them in a scope before the first call. All
 * files are made in temporary folders. The move never overwrites: what exists in both places stays
 * in the old one, and the result says whether anything was left behind.
 */
#include "resources/BoundedFile.h"
#include "resources/UserFolders.h"
#include "tests/support/DamagedFiles.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/Fixtures.h"
#include "tests/support/NamedPipe.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

using namespace meridian;

namespace
{
using vesper::test::EnvironmentScope;

// An ASSERT leaves only the function it stands in, so after a failure here the calling test goes
// on and its later checks fail too.
void writeFile (const juce::File& file, const juce::String& text)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (text));
}
} // namespace

TEST (UserFolders, TheUserFolderFollowsTheConfigHomeAndFallsBackToDotConfig)
{
    vesper::test::TemporaryFolder home;
    const auto dotConfig = home.get().getChildFile (".config");
    const auto xdg = home.get().getChildFile ("xdg");
    struct Case
    {
        const char* name;
        // No value means the variable is not set at all, while an empty string means it is set to
        // nothing. Both have to lead to .config, as does a relative path.
        std::optional<juce::String> configHome;
        juce::File expectedRoot;
    };
    const Case cases[] {
        { "unset", std::nullopt, dotConfig },
        { "empty", juce::String(), dotConfig },
        { "relative", juce::String ("relative/config"), dotConfig },
        { "absolute", xdg.getFullPathName(), xdg },
    };
    for (const auto& c : cases)
    {
        EnvironmentScope environment;
        environment.set ("HOME", home.get().getFullPathName());
        environment.set ("XDG_CONFIG_HOME", c.configHome);
        EXPECT_EQ (userFolder ("VesperAmp"), c.expectedRoot.getChildFile ("Tolland Rook/Amps/Vesper Amp")) << c.name;
        // A key without a row in the product table still gets a folder, named by the key as it
        // stands.
        EXPECT_EQ (userFolder ("NoSuchKey"), c.expectedRoot.getChildFile ("Tolland Rook/Amps/NoSuchKey")) << c.name;
    }
}

TEST (UserFolders, FactoryCandidatesRunFromTheOverrideToTheSystemDataFolders)
{
    vesper::test::TemporaryFolder override;
    // For a program at /opt/x/bin/amp this gives /opt/x/share/vesper-amp/Factory: the parent is
    // bin, and share is its sibling.
    const auto besideProgram = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                                   .getParentDirectory()
                                   .getSiblingFile ("share/vesper-amp/Factory");
    const juce::Array<juce::File> installed { besideProgram, juce::File ("/usr/local/share/vesper-amp/Factory"),
                                              juce::File ("/usr/share/vesper-amp/Factory") };
    {
        EnvironmentScope environment;
        // Clears the variable first, as a value set on the machine running the test would add a
        // candidate at the front.
        environment.set ("VESPER_FACTORY_DIR", std::nullopt);
        EXPECT_EQ (factoryFolderCandidates ("VesperAmp"), installed);
        // Without a table row the folder name is the key in lower case. Index 2 is the last of the
        // three installed places.
        EXPECT_EQ (factoryFolderCandidates ("NoSuchKey")[2], juce::File ("/usr/share/nosuchkey/Factory"));
    }
    {
        EnvironmentScope environment;
        environment.set ("VESPER_FACTORY_DIR", override.get().getFullPathName());
        auto expected = installed;
        // The arrays are compared in order, so this also checks that the override comes before
        // every installed place.
        expected.insert (0, override.get());
        EXPECT_EQ (factoryFolderCandidates ("VesperAmp"), expected);
        EXPECT_EQ (factoryFolder ("VesperAmp"), override.get());
    }
    {
        // A missing override is still the answer when no candidate exists on disk.
        EnvironmentScope environment;
        const auto missing = override.get().getChildFile ("missing");
        environment.set ("VESPER_FACTORY_DIR", missing.getFullPathName());
        // An installed Factory folder on the test machine would be found before the missing
        // override, so the check runs only where none of the three exists.
        bool anyInstalled = false;
        for (const auto& folder : installed)
            anyInstalled = anyInstalled || folder.isDirectory();
        if (! anyInstalled)
        {
            EXPECT_EQ (factoryFolder ("VesperAmp"), missing);
        }
    }
}

TEST (UserFolders, MovingKeepsWhatTheNewFolderHasAndLeavesOnlyTheClashesBehind)
{
    vesper::test::TemporaryFolder root;
    const auto from = root.get().getChildFile ("old");
    const auto to = root.get().getChildFile ("new");
    // The old folder holds one entry of each kind: settings.json clashes with a file in the new
    // folder, IRs is missing there, Devices exists there but is empty, and .hidden has a leading
    // dot.
    writeFile (from.getChildFile ("settings.json"), "old");
    writeFile (from.getChildFile ("IRs/Mine/a.wav"), "a");
    writeFile (from.getChildFile ("Devices/pack.namz"), "pack");
    writeFile (from.getChildFile (".hidden"), "h");
    writeFile (to.getChildFile ("settings.json"), "new");
    ASSERT_TRUE (to.getChildFile ("Devices").createDirectory());

    // False because settings.json could not be moved. The other entries move all the same, so one
    // clash does not stop the rest.
    EXPECT_FALSE (moveMissingEntries (from, to));
    EXPECT_EQ (to.getChildFile ("settings.json").loadFileAsString(), "new");
    EXPECT_EQ (to.getChildFile ("IRs/Mine/a.wav").loadFileAsString(), "a");
    EXPECT_EQ (to.getChildFile ("Devices/pack.namz").loadFileAsString(), "pack");
    EXPECT_TRUE (to.getChildFile (".hidden").existsAsFile());
    // Only the clash stays in the old place.
    EXPECT_EQ (from.getChildFile ("settings.json").loadFileAsString(), "old");
    // The count includes folders, so Devices, whose content was merged into an existing folder,
    // and IRs must both be gone.
    EXPECT_EQ (from.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    ASSERT_TRUE (from.getChildFile ("settings.json").deleteFile());
    // With the clash removed, a second call finishes the job and takes the emptied old folder
    // away.
    EXPECT_TRUE (moveMissingEntries (from, to));
    EXPECT_FALSE (from.exists());
    EXPECT_TRUE (moveMissingEntries (from, to)) << "nothing to move";
}

TEST (UserFolders, AnEarlierBuildsFolderMovesIntoTheConfigHomeOnce)
{
    vesper::test::TemporaryFolder home;
    EnvironmentScope environment;
    environment.set ("HOME", home.get().getFullPathName());
    environment.set ("XDG_CONFIG_HOME", home.get().getChildFile ("xdg").getFullPathName());
    const auto support = home.get().getChildFile (".config/Application Support");
    const auto earlier = support.getChildFile ("Tolland Rook/Amps/Vesper Amp");
    // The older place lies under .config in the home even though XDG_CONFIG_HOME points elsewhere.
    // The test stops if that is not so, since the files below would be written to a place that is
    // never moved.
    ASSERT_EQ (earlierUserFolder ("VesperAmp"), earlier);
    writeFile (earlier.getChildFile ("standalone.settings"), "stand-alone");
    writeFile (earlier.getChildFile ("Presets/Lead.vesperamp"), "preset");
    // A neighbour's file in the same parent folder, there to show that the clean-up of emptied
    // folders goes no higher than the maker's.
    writeFile (support.getChildFile ("Other Maker/keep.txt"), "not ours");

    EXPECT_TRUE (moveEarlierUserFolder ("VesperAmp"));
    const auto now = home.get().getChildFile ("xdg/Tolland Rook/Amps/Vesper Amp");
    EXPECT_EQ (userFolder ("VesperAmp"), now);
    EXPECT_EQ (now.getChildFile ("standalone.settings").loadFileAsString(), "stand-alone");
    EXPECT_EQ (now.getChildFile ("Presets/Lead.vesperamp").loadFileAsString(), "preset");
    EXPECT_FALSE (support.getChildFile ("Tolland Rook").exists()) << "the emptied maker folder goes";
    EXPECT_TRUE (support.getChildFile ("Other Maker/keep.txt").existsAsFile());

    // A second start finds nothing to move and changes nothing.
    writeFile (now.getChildFile ("settings.json"), "{}");
    // Nothing to move counts as success, and the settings written since the first move stay as
    // they are.
    EXPECT_TRUE (moveEarlierUserFolder ("VesperAmp"));
    EXPECT_EQ (now.getChildFile ("settings.json").loadFileAsString(), "{}");
}

TEST (UserFolders, ASetManifestThatIsNoRegularFileOrTooLargeReadsAsNone)
{
    using vesper::test::DamagedFiles;
    using vesper::test::NamedPipe;
    // The size handed in is one byte past the cap, so the oversized file is the smallest that has
    // to be refused. A folder in the file's place is added to the cases here.
    auto cases = DamagedFiles::inPlaceOfAFile (BoundedFile::textBytes + 1);
    cases.push_back ({ "a folder", [] (const juce::File& f) { return f.createDirectory().wasOk(); } });
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        vesper::test::TemporaryFolder factory;
        const auto manifest = factory.get().getChildFile ("sets/VesperAmp.txt");
        ASSERT_TRUE (manifest.getParentDirectory().createDirectory());
        ASSERT_TRUE (c.make (manifest));
        // The read runs under the pipe helper for every case, because one that waits on a pipe
        // would otherwise hang the whole test run.
        EXPECT_TRUE (NamedPipe::finishesUnblocked (manifest, [&] { EXPECT_TRUE (irSetEntries (factory.get(), "VesperAmp").isEmpty()); }));
    }

    // At the cap it is still read.
    vesper::test::TemporaryFolder factory;
    const auto manifest = factory.get().getChildFile ("sets/VesperAmp.txt");
    ASSERT_TRUE (manifest.getParentDirectory().createDirectory());
    std::string text = "IRs/Other/01-a.wav\n";
    // Pads the one entry with spaces to exactly the cap. The blank last line this makes must not
    // come back as a second entry.
    text.resize (static_cast<std::size_t> (BoundedFile::textBytes), ' ');
    ASSERT_TRUE (manifest.replaceWithData (text.data(), text.size()));
    ASSERT_EQ (manifest.getSize(), BoundedFile::textBytes);
    EXPECT_EQ (irSetEntries (factory.get(), "VesperAmp"), juce::StringArray ({ "IRs/Other/01-a.wav" }));
}
