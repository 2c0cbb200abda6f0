/*
 * Drives the rename, remove and save actions of CabinetFileActions on a real processor with files
 * in a temporary home. A recording console answers the questions and keeps the refusals, and a
 * scripted chooser supplies the save target. Tests call either the Cab methods, which act on the
 * cabinet in use and ask first where needed, or rename and remove directly with a file. Results
 * are read back from the folder, the IR library, the channel snapshots and the console, since
 * these have to agree after a change.
 */
#include "face/cabinets/CabinetFileActions.h"

#include "appkit/SettingsStore.h"
#include "cabinets/UserIrFolder.h"
#include "face/cabinets/FreedesktopTrash.h"
#include "processor/AmpProcessor.h"
#include "processor/channels/ChannelEngine.h"
#include "resources/ChannelTreeKeys.h"
#include "resources/SettingsKeys.h"
#include "tests/support/CabirIrFiles.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/ProductWithFileCabinets.h"
#include "tests/support/RecordingCabinetHost.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace meridian;
using face::CabinetFileActions;

namespace
{
/** A file-cabinet processor whose own folder holds the given files before it starts, with the
    sheet's keys wired to a recording console and a Trash inside the test's home. */
struct ActionsRig : ::testing::Test
{
    // The order is needed: the environment is set and the files are written before the processor
    // starts, so that it finds them, and the actions come last because they take the running
    // processor and its channels.
    ActionsRig()
    {
        environment.set ("XDG_DATA_HOME", home.get().getChildFile (".local/share").getFullPathName());
        for (const auto* name : { "01 Green.wav", "02 Red.wav", "zz Last.wav" })
            write (name);
        processor = std::make_unique<AmpProcessor> (vesper::test::productWithFileCabinets());
        actions = std::make_unique<CabinetFileActions> (*processor, channels(), host, chooser);
    }

    // Missing folders on the way are created, so a file may go into a subfolder. Once the
    // processor runs, a new file is unknown to the library until rescanIrFiles is called.
    void write (const juce::String& relative)
    {
        // Static, so the seed moves on from file to file and no two files are built from the same
        // one.
        static unsigned seed = 1;
        const auto file = irs().getChildFile (relative);
        (void) file.getParentDirectory().createDirectory();
        const auto bytes = vesper::test::makeWav ({ vesper::test::decayingNoise (600, seed++) }, {});
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    }

    juce::File irs() const { return userIrFolder (vesper::test::productWithFileCabinets().keyText()); }
    // The cast to a reference throws if the processor runs another kind of engine, so a wrong
    // setup fails at once.
    channels::Engine& engine() { return dynamic_cast<channels::Engine&> (*processor->getEngine()); }
    channels::Channels& channels() { return engine().channels; }
    juce::String cabinetName() { return processor->parameterState().state.getProperty (keys::cabIrName).toString(); }

    // Compares whole paths, so two files of one name in different folders keep their own
    // positions. A file the library does not list gives -1.
    int position (const juce::String& relative)
    {
        const auto& files = channels().irLibrary.files();
        for (int i = 0; i < files.size(); ++i)
            if (files.getReference (i) == irs().getChildFile (relative))
                return i;
        return -1;
    }

    // A failed assertion leaves only this helper; the calling test records the failure and carries
    // on.
    void play (const juce::String& relative) { ASSERT_TRUE (channels().loadIrFile (position (relative))); }

    // Searches subfolders too and sorts by case, which puts capitals before small letters:
    // Blue.wav comes before zz Last.wav.
    juce::StringArray irFolderFiles() const
    {
        juce::StringArray names;
        for (const auto& file : irs().findChildFiles (juce::File::findFiles, true, "*"))
            names.add (file.getRelativePathFrom (irs()));
        names.sort (false);
        return names;
    }

    // Reads the name stored in the channel's snapshot, which can differ from the cabinet now
    // playing.
    juce::String channelCabinet (int index)
    {
        return channels().snapshotFor (channels().channelTree(), index).getProperty (keys::snapshotCabinet).toString();
    }

    // Members are destroyed in reverse, so the actions go before the chooser, console and
    // processor they were built on, and the temporary home goes last.
    vesper::test::TemporaryHome home;
    vesper::test::EnvironmentScope environment;
    std::unique_ptr<AmpProcessor> processor;
    vesper::test::RecordingCabinetHost host;
    vesper::test::ScriptedCabinetChooser chooser;
    std::unique_ptr<CabinetFileActions> actions;
};

juce::StringArray lines (std::initializer_list<const char*> items)
{
    juce::StringArray list;
    for (const auto* item : items)
        list.add (item);
    return list;
}
} // namespace

TEST_F (ActionsRig, RenameKeepsTheFilesOwnExtension)
{
    play ("01 Green.wav");
    // The spaces around the name and the typed extension must both disappear: the file holds WAV
    // data and stays a .wav.
    host.answer = "  Blue.aif ";
    actions->renameCab();
    EXPECT_EQ (host.questions, lines ({ "Rename the cabinet|01 Green" }));
    EXPECT_EQ (irFolderFiles(), lines ({ "02 Red.wav", "Blue.wav", "zz Last.wav" }));
    EXPECT_EQ (cabinetName(), "Blue") << "the cabinet in use follows its file";
    // The index is looked up by the new path, because a rename can move the file within the
    // library.
    EXPECT_EQ (channels().userIrIndex(), position ("Blue.wav"));
    EXPECT_TRUE (host.refusals.empty());
    EXPECT_EQ (host.cabinetsChangedCalls, 1);
}

// A channel knows its cabinet by name and plays the first file of that name: it follows a rename
// only when that file is the one renamed.
TEST_F (ActionsRig, RenameRepointsOnlyTheChannelsPlayingTheRenamedFile)
{
    write ("other/01 Green.wav");
    channels().rescanIrFiles();
    // Which of the two files comes first is the library's decision, so the test asks it and treats
    // the other as the shadowed one.
    const auto played = channels().irLibrary.files()[channels().irPositionNamed ("01 Green")];
    const auto shadowed = played == irs().getChildFile ("01 Green.wav") ? irs().getChildFile ("other/01 Green.wav") : irs().getChildFile ("01 Green.wav");
    // The names are written straight into the snapshots, so the channels refer to the cabinet
    // without having loaded it.
    for (int c : { 0, 1 })
        channels().snapshotFor (channels().channelTree(), c).setProperty (keys::snapshotCabinet, "01 Green", nullptr);
    // A channel with another cabinet shows that the later rename does not touch unrelated names.
    channels().snapshotFor (channels().channelTree(), 2).setProperty (keys::snapshotCabinet, "02 Red", nullptr);

    // The shadowed file goes first, while both still share the name; after the other rename there
    // would be no ambiguity left to test.
    EXPECT_TRUE (actions->rename (shadowed, "Elsewhere"));
    EXPECT_EQ (channelCabinet (0), "01 Green") << "the channels play the other file of that name";
    EXPECT_EQ (channelCabinet (1), "01 Green");

    EXPECT_TRUE (actions->rename (played, "Blue"));
    EXPECT_EQ (channelCabinet (0), "Blue");
    EXPECT_EQ (channelCabinet (1), "Blue");
    EXPECT_EQ (channelCabinet (2), "02 Red");
    EXPECT_TRUE (played.getSiblingFile ("Blue.wav").existsAsFile());
    EXPECT_TRUE (shadowed.getSiblingFile ("Elsewhere.wav").existsAsFile());
    EXPECT_EQ (irFolderFiles().size(), 4);
}

TEST_F (ActionsRig, RenameRefusesTakenAndUnusableNamesAndKeepsTheFile)
{
    play ("02 Red.wav");
    const auto red = irs().getChildFile ("02 Red.wav");
    // The last field names the file that must exist after the attempt, whether or not it was
    // renamed.
    struct Case
    {
        const char* typed;
        bool renamed;
        const char* result;
    };
    // The cases build on each other: the refused ones leave 02 Red.wav for the next. A name that
    // differs only in case counts as success but keeps the old spelling, and a/b:c loses its
    // separators and becomes abc.
    for (const auto& c : { Case { "zz Last", false, "02 Red.wav" }, Case { "...", false, "02 Red.wav" }, Case { ".hidden", false, "02 Red.wav" },
                           Case { "\x01\x02", false, "02 Red.wav" }, Case { "../../a/b", false, "02 Red.wav" },
                           Case { "02 RED", true, "02 Red.wav" }, Case { "a/b:c", true, "abc.wav" } })
    {
        SCOPED_TRACE (c.typed);
        // Cleared so that the count below covers this case alone.
        host.refusals.clear();
        // Looked up again for the case, since a rename before it may have changed the path.
        const auto file = channels().irLibrary.files()[channels().userIrIndex()];
        EXPECT_EQ (actions->rename (file, c.typed), c.renamed);
        EXPECT_TRUE (irs().getChildFile (c.result).existsAsFile()) << irFolderFiles().joinIntoString (", ");
        EXPECT_EQ (irFolderFiles().size(), 3);
        if (! c.renamed)
        {
            ASSERT_EQ (host.refusals.size(), 1u);
            EXPECT_EQ (host.refusals[0].title, "Not renamed");
            // The message repeats the name as typed, before any cleaning, so the user recognises
            // it.
            EXPECT_EQ (host.refusals[0].message, juce::String (c.typed) + "\n\nThere is a cabinet of that name already, or the file would not move.");
        }
    }
    // Only the last case moves the file away from its old name.
    EXPECT_FALSE (red.existsAsFile());
    EXPECT_EQ (cabinetName(), "abc");
}

TEST_F (ActionsRig, ALongTypedNameIsCutToFitAndAFactoryOrMissingCabinetIsNotRenamed)
{
    play ("zz Last.wav");
    const auto file = irs().getChildFile ("zz Last.wav");
    // 150 characters of three bytes make 450 bytes, so the name has to be shortened until it fits
    // into 255 together with its extension.
    EXPECT_TRUE (actions->rename (file, juce::String::repeatedString (juce::String::fromUTF8 ("\xe9\x9f\xb3"), 150)));
    // Found through the index in use, because the shortened name is not known beforehand.
    const auto renamed = channels().irLibrary.files()[channels().userIrIndex()];
    EXPECT_LE (renamed.getFileName().getNumBytesAsUTF8(), 255u);
    EXPECT_EQ (renamed.getFileExtension(), ".wav");

    EXPECT_FALSE (actions->rename (file, "Ghost")) << "the file is gone";
    // This path lies outside the IR folder and no file was made there.
    EXPECT_FALSE (actions->rename (home.get().getChildFile ("outside.wav"), "In"));
}

TEST_F (ActionsRig, RemoveMakesTheTrashWhenMissingAndSelectsTheNextCabinet)
{
    const auto trash = face::FreedesktopTrash::homeTrash();
    // Makes sure the removal itself has to create the Trash folders.
    ASSERT_FALSE (trash.exists());
    play ("zz Last.wav");
    actions->removeCab();
    ASSERT_EQ (host.questions.size(), 1);
    // The console joins the title, the text and the label of the confirming button with bars.
    EXPECT_EQ (host.questions[0], "Remove the cabinet?|zz Last\n\nIts file goes to the Trash.|Remove");
    EXPECT_EQ (irFolderFiles(), lines ({ "01 Green.wav", "02 Red.wav" }));
    EXPECT_TRUE (trash.getChildFile ("files/zz Last.wav").existsAsFile());
    // The Trash keeps the file under files and a record of where it came from under info, with the
    // same name plus .trashinfo. Without the record a file manager could not restore it.
    const auto record = trash.getChildFile ("info/zz Last.wav.trashinfo").loadFileAsString();
    EXPECT_TRUE (record.startsWith ("[Trash Info]\nPath=")) << record;
    EXPECT_TRUE (record.contains (face::FreedesktopTrash::encodedPath (irs().getChildFile ("zz Last.wav").getFullPathName())));
    EXPECT_TRUE (record.contains ("zz%20Last.wav"));
    // Only the start of the year is compared, so the result does not depend on the day of the run.
    EXPECT_TRUE (record.contains ("\nDeletionDate=20"));
    // The removed file was the last one, so nothing follows it and the selection falls back to the
    // one before.
    EXPECT_EQ (channels().userIrIndex(), channels().irLibrary.files().size() - 1) << "the new last cabinet";
    EXPECT_EQ (host.channelFaceCalls, 1);

    // A second file of the same name gets its own name in the Trash.
    write ("other/01 Green.wav");
    channels().rescanIrFiles();
    const auto green = irs().getChildFile ("01 Green.wav");
    const auto otherGreen = irs().getChildFile ("other/01 Green.wav");
    EXPECT_TRUE (actions->remove (green));
    EXPECT_TRUE (actions->remove (otherGreen));
    // The number goes before the extension, and the record has to carry the same new name to stay
    // paired with its file.
    EXPECT_TRUE (trash.getChildFile ("files/01 Green 2.wav").existsAsFile());
    EXPECT_TRUE (trash.getChildFile ("info/01 Green 2.wav.trashinfo").existsAsFile());
    EXPECT_TRUE (host.refusals.empty());
}

TEST_F (ActionsRig, WhenTheTrashRefusesTheFileStaysAndSaysNotRemoved)
{
    const auto trash = face::FreedesktopTrash::homeTrash();
    ASSERT_TRUE (trash.getParentDirectory().createDirectory());
    // A plain file in this place keeps the Trash folder from being created, which makes the
    // removal fail.
    ASSERT_TRUE (trash.replaceWithText ("a file where the Trash folder should be"));
    play ("02 Red.wav");
    // A copy, not a reference, so it still shows the list from before the attempt.
    const auto before = channels().irLibrary.files();
    // Loading the cabinet may already have been reported, so the count is compared with this value
    // and not with zero.
    const int changes = host.cabinetsChangedCalls;
    actions->removeCab();

    EXPECT_EQ (irFolderFiles().size(), 3);
    EXPECT_EQ (channels().irLibrary.files(), before);
    EXPECT_EQ (host.cabinetsChangedCalls, changes);
    ASSERT_EQ (host.refusals.size(), 1u);
    EXPECT_EQ (host.refusals[0].title, "Not removed");
    // The message uses the display name, without the leading number of 02 Red.wav.
    EXPECT_TRUE (host.refusals[0].message.startsWith ("Red\n\n")) << host.refusals[0].message;
}

TEST_F (ActionsRig, AnsweringAfterTheSheetIsGoneDoesNothing)
{
    play ("02 Red.wav");
    // The console holds both questions back until answerAll, so the answers arrive after the
    // object that asked them has been destroyed.
    host.holdAnswers = true;
    host.answer = "Late";
    actions->renameCab();
    actions->removeCab();
    actions.reset();
    host.answerAll();
    // Neither the late rename nor the late removal may reach the folder or touch the destroyed
    // object.
    EXPECT_EQ (irFolderFiles().size(), 3);
    EXPECT_TRUE (host.refusals.empty());
}

TEST_F (ActionsRig, SaveSuggestsTheKeyAndDisplayNameAndRemembersTheFolder)
{
    play ("01 Green.wav");
    const auto out = home.get().getChildFile ("exports");
    ASSERT_TRUE (out.createDirectory());
    chooser.toSave = out.getChildFile ("Mine.wav");
    actions->saveCab();
    // Built from the product key, the text IR and the display name: 01 Green loses its number and
    // becomes Green.
    EXPECT_EQ (chooser.suggestedSave.getFileName(), "VesperAmp-IR-Green.wav");
    EXPECT_EQ (chooser.saveFilter, "*.wav");
    EXPECT_TRUE (chooser.toSave.existsAsFile());
    const auto& store = quillmark::appkit::SettingsStore::forProductKey ("VesperAmp");
    // The folder of the chosen file is stored in the settings, which is where the next suggestion
    // comes from.
    EXPECT_EQ (store.get (consoleKeys::cab_folder, "").toString(), out.getFullPathName());

    actions->saveCab();
    EXPECT_EQ (chooser.suggestedSave, out.getChildFile ("VesperAmp-IR-Green.wav")) << "the last save folder";
    // With the remembered folder gone, the suggestion has to fall back to the documents folder.
    ASSERT_TRUE (out.deleteRecursively());
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    ASSERT_TRUE (documents.createDirectory());
    // The folder cannot be made because a file takes its place on the next line, so the save has
    // to fail and be reported with the full path.
    chooser.toSave = home.get().getChildFile ("no such folder/deeper/x.wav");
    (void) home.get().getChildFile ("no such folder").replaceWithText ("a file, so nothing goes below it");
    actions->saveCab();
    EXPECT_EQ (chooser.suggestedSave.getParentDirectory(), documents) << "the last folder is gone";
    ASSERT_EQ (host.refusals.size(), 1u);
    EXPECT_EQ (host.refusals[0].title, "Not saved");
    EXPECT_EQ (host.refusals[0].message, chooser.toSave.getFullPathName());
}

TEST_F (ActionsRig, AFactoryCabinetIsNeitherRenamedNorRemovedButCanBeSaved)
{
    const auto factory = home.get().getChildFile ("Factory");
    const auto cab = factory.getChildFile ("IRs/Group/01-factory-cab.wav");
    ASSERT_TRUE (cab.getParentDirectory().createDirectory());
    ASSERT_TRUE (irs().getChildFile ("02 Red.wav").copyFileTo (cab));
    ASSERT_TRUE (factory.getChildFile ("sets/VesperAmp.txt").create().wasOk());
    // The set lists its cabinets as paths relative to the factory folder.
    ASSERT_TRUE (factory.getChildFile ("sets/VesperAmp.txt").replaceWithText ("IRs/Group/01-factory-cab.wav\n"));
    // Scans again with the made-up factory folder. Its cabinet comes before the user's files,
    // which is why index 0 is loaded below.
    channels().irLibrary.rescan (factory, "VesperAmp", irs());
    ASSERT_EQ (channels().irLibrary.factoryCount(), 1);
    ASSERT_TRUE (channels().loadIrFile (0));
    ASSERT_EQ (channels().userIrIndex(), 0);

    actions->renameCab();
    actions->removeCab();
    // The refusal comes before any question, so the user is not asked to confirm something that
    // cannot happen.
    EXPECT_TRUE (host.questions.isEmpty());
    // The direct calls refuse as well, so the protection does not depend on which cabinet is in
    // use.
    EXPECT_FALSE (actions->rename (cab, "Mine"));
    EXPECT_FALSE (actions->remove (cab));
    EXPECT_TRUE (cab.existsAsFile());

    chooser.toSave = home.get().getChildFile ("saved.wav");
    actions->saveCab();
    EXPECT_EQ (chooser.suggestedSave.getFileName(), "VesperAmp-IR-factory-cab.wav");
    EXPECT_TRUE (chooser.toSave.existsAsFile());
}

TEST (FreedesktopTrash, PathsAreWrittenPercentEncoded)
{
    // Slashes, letters, digits and the marks ~ _ - . stay as they are. Anything else here is
    // written byte by byte in UTF-8: the accented letter becomes %C3%A9, a space %20 and the
    // number sign %23.
    EXPECT_EQ (face::FreedesktopTrash::encodedPath (juce::String::fromUTF8 ("/home/a b/Caf\xc3\xa9 #1~x_y-z.wav")), "/home/a%20b/Caf%C3%A9%20%231~x_y-z.wav");
}
