/*
 * Exercises the import of cabinet files into a product's user IR folder, from single files, folder
 * trees, zip archives and the chooser. A shared rig builds a real processor in a temporary home;
 * each test writes source files, passes their paths to the import, then reads back three things:
 * the files on disk, the cabinet list in the channel model, and the refusals the recording host
 * kept. The temporary home must exist before the processor, and the import comes last because it
 * is built from the other members.
 */
#include "face/cabinets/CabinetImport.h"

#include "cabinets/UserIrFolder.h"
#include "processor/AmpProcessor.h"
#include "processor/channels/ChannelEngine.h"
#include "resources/ChannelTreeKeys.h"
#include "resources/ParameterIds.h"
#include "tests/support/CabirIrFiles.h"
#include "tests/support/ProductWithFileCabinets.h"
#include "tests/support/RawZip.h"
#include "tests/support/RecordingCabinetHost.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace meridian;
using face::CabinetImport;

namespace
{
// Different seeds give different noise, so files that share a name still differ in content.
juce::MemoryBlock response (unsigned seed, std::size_t junk = 0)
{
    return vesper::test::makeWav ({ vesper::test::decayingNoise (600, seed) }, { 48000.0, 1, 24, false, false, {}, junk });
}

/** A playable WAV of exactly `bytes` bytes, padded with a JUNK chunk. */
juce::MemoryBlock responseOfSize (std::size_t bytes, unsigned seed)
{
    // The 8 bytes are the JUNK chunk's own header, so the junk payload is the total less the bare
    // file and that header. The sizes are unsigned: a request smaller than the bare file plus 8
    // would wrap round to a huge number.
    const auto bare = response (seed).getSize();
    return response (seed, bytes - bare - 8);
}

/** A file-cabinet processor in a home of its own, with the import wired to a recording console. */
struct ImportRig : ::testing::Test
{
    // Runs after all members are built, so the folder for source files is made inside the
    // temporary home.
    ImportRig() { (void) drops().createDirectory(); }

    // The cast is to a reference, so an engine of another type throws here instead of yielding
    // null.
    channels::Channels& channels() { return dynamic_cast<channels::Engine&> (*processor.getEngine()).channels; }
    juce::File irs() const { return userIrFolder (processor.getProduct().keyText()); }
    juce::File drops() const { return home.get().getChildFile ("drops"); }

    // The name may hold subfolders, as in "Tree/sub/c.AIFF"; they are created first, and an
    // earlier file of that name is replaced.
    juce::File write (const juce::String& name, const juce::MemoryBlock& bytes) const
    {
        const auto file = drops().getChildFile (name);
        (void) file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file;
    }

    /** The user part of the cabinet list, relative to the IR folder. */
    juce::StringArray userList()
    {
        // Factory cabinets come first in the library's list, so starting at their count leaves the
        // player's own files, whatever is installed on the computer.
        juce::StringArray names;
        const auto& files = channels().irLibrary.files();
        for (int i = channels().irLibrary.factoryCount(); i < files.size(); ++i)
            names.add (files.getReference (i).getRelativePathFrom (irs()));
        return names;
    }

    juce::StringArray irFolderFiles() const
    {
        // The search is recursive and leaves hidden files in, so a dotfile copied by mistake would
        // show up in the comparison. Sorting is needed because the directory order is not fixed;
        // it is case-sensitive, which puts "Cab 2.wav" before "Cab.wav", as a space sorts below a
        // dot.
        juce::StringArray names;
        for (const auto& file : irs().findChildFiles (juce::File::findFiles, true, "*"))
            names.add (file.getRelativePathFrom (irs()));
        names.sort (false);
        return names;
    }

    // Asks the drag test first and then imports the same paths, so a drop the drag test turns down
    // fails here even if the import would take it.
    CabinetImport::Outcome drop (std::initializer_list<juce::File> files)
    {
        juce::StringArray paths;
        for (const auto& file : files)
            paths.add (file.getFullPathName());
        EXPECT_TRUE (import.isInterestedInFileDrag (paths));
        return import.addCabinets (paths);
    }

    juce::String cabinetName() { return processor.parameterState().state.getProperty (keys::cabIrName).toString(); }

    // The order of these members matters: the processor is created under the temporary home and
    // destroyed before it, and the import, initialised from the four members above it, goes first.
    vesper::test::TemporaryHome home;
    AmpProcessor processor { vesper::test::productWithFileCabinets() };
    vesper::test::RecordingCabinetHost host;
    vesper::test::ScriptedCabinetChooser chooser;
    CabinetImport import { processor, channels(), host, chooser };
};

juce::StringArray lines (std::initializer_list<const char*> items)
{
    juce::StringArray list;
    for (const auto* item : items)
        list.add (item);
    return list;
}
} // namespace

TEST (CabinetImportDrops, TheDragTestTakesAudioFilesFoldersAndArchivesOnly)
{
    vesper::test::TemporaryFolder root;
    struct Case
    {
        const char* name;
        bool folder;
        bool taken;
    };
    // Extensions match in either case. A leading dot rules out a file but not a folder that was
    // dropped itself.
    for (const auto& c : { Case { "Cab.wav", false, true }, Case { "CAB.AIFF", false, true }, Case { "cab.aif", false, true },
                           Case { ".hidden.wav", false, false }, Case { "Pack.zip", false, true }, Case { "notes.txt", false, false },
                           Case { "cab.mp3", false, false }, Case { "Folder", true, true }, Case { ".dotted folder", true, true } })
    {
        const auto file = root.get().getChildFile (c.name);
        // The entries have to exist on disk, because a folder is taken whatever its name while a
        // file is judged by its name.
        ASSERT_TRUE (c.folder ? file.createDirectory().wasOk() : file.create().wasOk());
        EXPECT_EQ (CabinetImport::isCabinetDrop (file), c.taken) << c.name;
    }
}

TEST_F (ImportRig, AnEightMebibyteFileIsAddedAndOneByteMoreIsRefusedByName)
{
    const auto exact = write ("Exact.wav", responseOfSize (8'388'608, 1));
    // The second file is two bytes longer, not one, since RIFF chunks fill an even number of
    // bytes. The limit itself, 8 x 1024 x 1024 = 8,388,608, is still accepted.
    const auto over = write ("Over.wav", responseOfSize (8'388'610, 2));
    ASSERT_EQ (exact.getSize(), 8'388'608);
    ASSERT_EQ (over.getSize(), 8'388'610);
    const auto outcome = drop ({ exact, over });

    EXPECT_EQ (irFolderFiles(), lines ({ "Exact.wav" }));
    EXPECT_EQ (outcome.added, 1);
    ASSERT_EQ (host.refusals.size(), 1u);
    EXPECT_EQ (host.refusals[0].title, "Not added");
    EXPECT_EQ (host.refusals[0].message, "Over.wav\n\nA cabinet is kept inside the session it plays in, and an IR over 8 MB does not fit.");
    EXPECT_EQ (cabinetName(), "Exact") << "the first new cabinet plays";
}

TEST_F (ImportRig, TheSameNameTwiceGetsANumberAndAFileAlreadyInTheFolderIsLeftAlone)
{
    // Each source has its own folder, so three different files arrive under one name. They become
    // "Cab.wav", "Cab 2.wav" and "Cab 3.wav", and the latest import is the one that plays.
    for (int n = 1; n <= 3; ++n)
        (void) drop ({ write ("from " + juce::String (n) + "/Cab.wav", response (static_cast<unsigned> (n))) });
    EXPECT_EQ (irFolderFiles(), lines ({ "Cab 2.wav", "Cab 3.wav", "Cab.wav" }));
    EXPECT_EQ (cabinetName(), "Cab 3");

    // The first path is already inside the IR folder. The second is that folder in capitals: the
    // same place where the file system ignores case, another path elsewhere. In both cases nothing
    // may be copied, yet the host still hears of the finished import once.
    const int changes = host.cabinetsChangedCalls;
    const auto outcome = import.addCabinets ({ irs().getChildFile ("Cab.wav").getFullPathName(), irs().getFullPathName().toUpperCase() });
    EXPECT_EQ (outcome.added, 0);
    EXPECT_EQ (irFolderFiles().size(), 3);
    EXPECT_EQ (cabinetName(), "Cab 3") << "with nothing new the current cabinet stays";
    EXPECT_EQ (host.cabinetsChangedCalls, changes + 1);
    EXPECT_TRUE (host.refusals.empty());
}

TEST_F (ImportRig, AFolderTreeCopiesOnlyItsAudioFiles)
{
    write ("Tree/a.wav", response (1));
    write ("Tree/.b.wav", response (2));
    write ("Tree/notes.txt", response (3));
    write ("Tree/sub/c.AIFF", vesper::test::makeAiff ({ vesper::test::decayingNoise (600, 4) }, {}));
    write ("Tree/.hidden/d.wav", response (5));
    write ("Tree/empty/readme.txt", response (6));
    write ("Hidden only/.e.wav", response (7));
    // Switched off beforehand so that the last expectation shows the import turning the cabinet
    // back on.
    channels().setCabinetOn (false);
    const auto outcome = drop ({ drops().getChildFile ("Tree"), drops().getChildFile ("Hidden only") });

    EXPECT_EQ (irFolderFiles(), lines ({ "Tree/a.wav", "Tree/sub/c.AIFF" }));
    EXPECT_FALSE (irs().getChildFile ("Hidden only").exists()) << "a folder without audio leaves nothing";
    EXPECT_EQ (outcome.added, 2);
    // The outcome's index counts the whole list, factory cabinets included, so their number is
    // taken off before it is used on the user part.
    EXPECT_EQ (userList()[outcome.firstNew - channels().irLibrary.factoryCount()], "Tree/a.wav");
    EXPECT_TRUE (channels().cabinetOn());
}

TEST_F (ImportRig, AnArchiveLandsInItsOwnFolderAndItsOversizedEntriesAreNamed)
{
    vesper::test::RawZip zip;
    zip.add ("Pack/A.wav", response (1), true);
    zip.add ("Pack/sub/B.wav", response (2), true);
    // This metadata entry and the "../" entry further down are dropped without a message; only the
    // oversized one is reported, which is why a single refusal is expected.
    zip.add ("__MACOSX/Pack/._A.wav", juce::MemoryBlock (100, true));
    // 9 x 2^20 = 9,437,184 bytes once unpacked, over the 8 MiB limit.
    zip.add ("Pack/Huge.wav", juce::MemoryBlock (9u << 20, true), true);
    zip.add ("../escape.wav", response (3));
    const auto outcome = drop ({ write ("Pack.zip", zip.bytes()) });

    // The archive and its top folder are both called Pack, and the result holds one Pack level,
    // not two.
    EXPECT_EQ (irFolderFiles(), lines ({ "Pack/A.wav", "Pack/sub/B.wav" }));
    EXPECT_EQ (outcome.added, 2);
    // A path climbing with "../" must not leave the target folder, so both the home and the parent
    // of the IR folder are checked.
    EXPECT_FALSE (home.get().getChildFile ("escape.wav").exists());
    EXPECT_FALSE (irs().getParentDirectory().getChildFile ("escape.wav").exists());
    ASSERT_EQ (host.refusals.size(), 1u);
    EXPECT_TRUE (host.refusals[0].message.startsWith ("Pack/Huge.wav\n\n")) << host.refusals[0].message;
}

TEST_F (ImportRig, ADamagedFileIsRefusedByNameAndTheOthersArrive)
{
    // Forty bytes end inside the header, which takes at least 44 in a plain PCM WAV, so no samples
    // are left to read.
    auto cut = response (2);
    cut.setSize (40);
    // The broken file sits in the middle, so the one after it proves that a refusal does not stop
    // the batch.
    const auto outcome = drop ({ write ("Good.wav", response (1)), write ("Broken.wav", cut), write ("Also good.aif", vesper::test::makeAiff ({ vesper::test::decayingNoise (600, 3) }, {})) });

    EXPECT_EQ (irFolderFiles(), lines ({ "Also good.aif", "Good.wav" }));
    EXPECT_EQ (outcome.added, 2);
    ASSERT_EQ (host.refusals.size(), 1u);
    EXPECT_EQ (host.refusals[0].title, "Not added");
    EXPECT_TRUE (host.refusals[0].message.startsWith ("Broken.wav\n\n")) << host.refusals[0].message;
}

TEST_F (ImportRig, AddGoesThroughTheChooserAndNothingIsAddedWhenItIsCancelled)
{
    chooser.toAdd = { write ("Chosen.wav", response (1)) };
    import.chooseCabsToAdd();
    EXPECT_EQ (irFolderFiles(), lines ({ "Chosen.wav" }));
    // The folder offered to the chooser has to exist by the time the chooser opens.
    EXPECT_TRUE (chooser.addFolder.isDirectory());

    const int changes = host.cabinetsChangedCalls;
    // An empty choice stands for a cancelled dialog.
    chooser.toAdd = {};
    import.chooseCabsToAdd();
    EXPECT_EQ (host.cabinetsChangedCalls, changes) << "a cancelled chooser imports nothing";
}

TEST (CabinetImportDrawn, AnEditionWithDrawnCabinetsTakesNoDrops)
{
    vesper::test::TemporaryHome home;
    AmpProcessor processor (vesperProduct());
    auto& channels = dynamic_cast<channels::Engine&> (*processor.getEngine()).channels;
    vesper::test::RecordingCabinetHost host;
    vesper::test::ScriptedCabinetChooser chooser;
    CabinetImport import (processor, channels, host, chooser);

    const auto file = home.get().getChildFile ("Cab.wav");
    const auto bytes = response (1);
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    // The drag test and a direct call both decline. The host is not told either, unlike an import
    // that merely found nothing new.
    EXPECT_FALSE (import.isInterestedInFileDrag ({ file.getFullPathName() }));
    EXPECT_EQ (import.addCabinets ({ file.getFullPathName() }).added, 0);
    EXPECT_EQ (host.cabinetsChangedCalls, 0);
}
