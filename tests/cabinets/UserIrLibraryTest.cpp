/*
 * Builds small folder trees in temporary places and checks how response files are named, listed,
 * copied and added. UserIrLibrary::rescan joins the files named in a manifest with the user's own,
 * in that order, and group and contentKey take an index into the joined list, so an index holds
 * only until the next rescan. Listing judges a file by name, size and kind, without asking whether
 * it decodes. addCabIrFile does look inside: it reads one file, keeps its bytes in a UserIrStore
 * and records the key and relative path in a ValueTree.
 */
#include "cabinets/CabIrChoice.h"
#include "cabinets/IrFileList.h"
#include "cabinets/IrFileNames.h"
#include "cabinets/IrFolderCopy.h"
#include "cabinets/UserIrFolder.h"
#include "cabinets/UserIrLibrary.h"
#include "cabinets/UserIrStore.h"

#include "tests/support/CabirIrFiles.h"
#include "tests/support/DamagedFiles.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ProblemLogLines.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace meridian;
using namespace vesper::test;

namespace
{
// Writes zeros, which are not audio; that is enough for listing and copying, which do not decode.
// Missing parent folders are made, and the file is returned so that calls can stand inside an
// array initialiser.
juce::File touch (const juce::File& file, std::size_t bytes = 64)
{
    file.getParentDirectory().createDirectory();
    juce::MemoryBlock data (bytes, true);
    file.replaceWithData (data.getData(), data.getSize());
    return file;
}

// Takes the target first and the new link second, like symlink itself. A failed ASSERT leaves only
// this helper, not the test that called it, and it needs a void function.
void link (const juce::File& target, const juce::File& at)
{
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), at.getFullPathName().toRawUTF8()), 0) << at.getFullPathName();
}

// Keeps the order of the input, so comparing the result also checks sorting.
juce::StringArray relativeNames (const juce::Array<juce::File>& files, const juce::File& base)
{
    juce::StringArray names;
    for (const auto& f : files)
        names.add (f.getRelativePathFrom (base));
    return names;
}

// Real audio, for tests where the content is decoded or its key matters.
juce::MemoryBlock response()
{
    return makeWav ({ decayingNoise (200, 3) }, IrFileShape {});
}
} // namespace

TEST (UserIrLibrary, DisplayStemsAndNames)
{
    struct Case { const char* file; const char* stem; const char* name; };
    // The stem drops the extension and a leading number with the separators after it; the name
    // then turns dashes and underscores into spaces and trims. So "01_Big_Cab.aiff" gives
    // "Big_Cab", then "Big Cab". A number with nothing after it stays ("2024"), "07-" leaves
    // nothing, and " - " becomes three spaces because runs are not merged.
    const Case cases[] = {
        { "11-red-giant.wav", "red-giant", "red giant" },
        { "01_Big_Cab.aiff", "Big_Cab", "Big Cab" },
        { "2024.wav", "2024", "2024" },
        { "V30 - 4x12.wav", "V30 - 4x12", "V30   4x12" },
        { "07-.wav", "", "" },
        { "3. _-Room.AIF", "Room", "Room" },
        { "my.cab.wav", "my.cab", "my.cab" },
        { "noext", "noext", "noext" },
        { "_edge_.wav", "_edge_", "edge" },
    };
    for (const auto& c : cases)
    {
        // No file is created here, so both results have to come from the path alone.
        const juce::File file ("/tmp/x/" + juce::String (c.file));
        EXPECT_EQ (displayStem (file), juce::String (c.stem)) << c.file;
        EXPECT_EQ (irDisplayName (file), juce::String (c.name)) << c.file;
    }
}

TEST (UserIrLibrary, ListsOnlyListableFilesCaseInsensitivelyAndInOrder)
{
    TemporaryFolder folder;
    const auto root = folder.get();
    struct Case { const char* name; std::size_t bytes; bool listed; };
    // The size limit is inclusive: a file of exactly maxBytes is listed, and one byte more is not.
    const Case cases[] = {
        { "CAB.WAV", 64, true },  { "b.Aiff", 64, true },       { "c.aif", 64, true },
        { "cab.mp3", 64, false }, { ".hidden.wav", 64, false }, { "limit.wav", UserIrStore::maxBytes, true },
        { "over.wav", UserIrStore::maxBytes + 1, false },
    };
    juce::Array<juce::File> candidates;
    for (const auto& c : cases)
    {
        candidates.add (touch (root.getChildFile (c.name), c.bytes));
        EXPECT_EQ (isListableIrFile (candidates.getLast()), c.listed) << c.name;
    }
    // A directory whose name looks like a response, and below it a path that does not exist. Both
    // must drop out of the list.
    root.getChildFile ("folder.wav").createDirectory();
    candidates.add (root.getChildFile ("folder.wav"));
    candidates.add (root.getChildFile ("missing.wav"));
    // With case ignored, CAB.WAV comes after c.aif; a plain byte comparison would put it first.
    EXPECT_EQ (relativeNames (listIrFiles (candidates, {}), root), juce::StringArray ({ "b.Aiff", "c.aif", "CAB.WAV", "limit.wav" }));

    // Factory files group by folder in natural order; user files sort by name alone.
    const auto irs = root.getChildFile ("IRs");
    // The files are given out of order on purpose. Natural order compares 9 and 10 as numbers,
    // where text order would put "10-b" ahead of "9-a".
    const juce::Array<juce::File> factory { touch (irs.getChildFile ("Other/10-b.wav")), touch (irs.getChildFile ("Other/9-a.wav")),
                                            touch (irs.getChildFile ("Nova 2x12/1.wav")) };
    EXPECT_EQ (relativeNames (listIrFiles (factory, irs), irs),
               juce::StringArray ({ "Nova 2x12/1.wav", "Other/9-a.wav", "Other/10-b.wav" }));
    const auto user = root.getChildFile ("user");
    const juce::Array<juce::File> own { touch (user.getChildFile ("a/10.wav")), touch (user.getChildFile ("b/2.wav")) };
    // With no base folder the parent is ignored, so 2.wav in b comes before 10.wav in a.
    EXPECT_EQ (relativeNames (listIrFiles (own, {}), user), juce::StringArray ({ "b/2.wav", "a/10.wav" }));
}

TEST (UserIrLibrary, RescanTakesManifestFilesThenUserFilesWithGroupsAndKeys)
{
    TemporaryFolder folder;
    const auto factory = folder.get().getChildFile ("Factory");
    const auto user = folder.get().getChildFile ("IRs");
    const auto bytes = response();
    const auto write = [&] (const juce::File& f) { f.getParentDirectory().createDirectory(); f.replaceWithData (bytes.getData(), bytes.getSize()); };
    write (factory.getChildFile ("IRs/Nova 2x12/11-red-giant.wav"));
    write (factory.getChildFile ("IRs/top.wav"));
    write (factory.getChildFile ("outside.wav"));
    write (user.getChildFile ("mine.wav"));
    // Zeros, not audio, yet it is listed below, since a rescan does not decode.
    touch (user.getChildFile ("big.wav"), 100);
    factory.getChildFile ("sets").createDirectory();
    // Five entries after a comment line, of which two count. The others climb out of IRs with
    // "..", repeat top.wav in the wrong case, or name a file that is not there.
    factory.getChildFile ("sets/VesperAmp.txt").replaceWithText ("# factory set\nIRs/top.wav\nIRs/../outside.wav\n"
                                                                 "irs/top.wav\nIRs/none.wav\nIRs/Nova 2x12/11-red-giant.wav\n");

    UserIrLibrary library;
    library.rescan (factory, "VesperAmp", user);
    ASSERT_EQ (library.factoryCount(), 2);
    // Factory files keep the manifest's order, so top.wav stays ahead of the Nova folder; the
    // user's files follow, sorted by name.
    EXPECT_EQ (relativeNames (library.files(), folder.get()),
               juce::StringArray ({ "Factory/IRs/top.wav", "Factory/IRs/Nova 2x12/11-red-giant.wav", "IRs/big.wav", "IRs/mine.wav" }));
    EXPECT_EQ (library.group (0), "");
    EXPECT_EQ (library.group (1), "Nova 2x12");
    EXPECT_EQ (library.group (3), "");
    // An index past the end gives an empty group instead of failing.
    EXPECT_EQ (library.group (9), "");

    const auto key = userIrKey (bytes.getData(), bytes.getSize());
    EXPECT_EQ (library.contentKey (3), key) << "the same bytes under another name have the same key";
    EXPECT_EQ (library.contentKey (0), key);
    user.getChildFile ("mine.wav").deleteFile();
    // The file is already gone, so the answer must come from the key kept after the first request.
    EXPECT_EQ (library.contentKey (3), key) << "keys are read once per rescan";
    library.rescan (factory, "VesperAmp", user);
    EXPECT_EQ (library.files().size(), 3);

    // This overload finds its folders from the key. With true it leaves the library empty, even
    // though the previous scan had filled it; the last test passes false and gets the user's
    // files.
    library.rescan ("VesperAmp", true);
    EXPECT_TRUE (library.files().isEmpty());
    EXPECT_EQ (library.factoryCount(), 0);
}

TEST (UserIrLibrary, UniqueTargetsAndFolderCopies)
{
    TemporaryFolder folder;
    const auto root = folder.get();
    EXPECT_EQ (uniqueTarget (root, "cab.wav").getFileName(), "cab.wav");
    touch (root.getChildFile ("cab.wav"));
    touch (root.getChildFile ("cab 2.wav"));
    touch (root.getChildFile ("my.cab.wav"));
    root.getChildFile ("Greenbacks").createDirectory();
    // Numbering starts at 2 and takes the first free name: "cab.wav" and "cab 2.wav" exist, so 3
    // is next.
    EXPECT_EQ (uniqueTarget (root, "cab.wav").getFileName(), "cab 3.wav");
    // The number goes before the first dot, not before the extension.
    EXPECT_EQ (uniqueTarget (root, "my.cab.wav").getFileName(), "my 2.cab.wav");
    EXPECT_EQ (uniqueTarget (root, "Greenbacks").getFileName(), "Greenbacks 2");

    const auto source = root.getChildFile ("drop");
    touch (source.getChildFile ("a.wav"));
    touch (source.getChildFile (".b.wav"));
    touch (source.getChildFile ("notes.txt"));
    touch (source.getChildFile ("deep/C.AIFF"));
    source.getChildFile ("empty").createDirectory();
    const auto target = root.getChildFile ("out");
    // Counts copied files, not folders: a.wav and deep/C.AIFF. The hidden file and the text file
    // are left behind.
    EXPECT_EQ (copyIrFolder (source, target), 2);
    EXPECT_TRUE (target.getChildFile ("a.wav").existsAsFile());
    EXPECT_TRUE (target.getChildFile ("deep/C.AIFF").existsAsFile());
    EXPECT_FALSE (target.getChildFile ("empty").exists()) << "a folder without responses is not made";
    EXPECT_FALSE (target.getChildFile (".b.wav").exists());

    const auto bare = root.getChildFile ("bare");
    touch (bare.getChildFile ("readme.txt"));
    EXPECT_EQ (copyIrFolder (bare, root.getChildFile ("bare-out")), 0);
    EXPECT_FALSE (root.getChildFile ("bare-out").exists());

    // Copying a folder into a folder inside itself copies each file once.
    EXPECT_EQ (copyIrFolder (source, source.getChildFile ("again")), 2);
    // A walk that met its own output would copy it again one level deeper, and this folder would
    // appear.
    EXPECT_FALSE (source.getChildFile ("again/again").exists());
}

TEST (UserIrLibrary, LinksNeverLoopNorLeadOutOfTheFolder)
{
    TemporaryFolder folder;
    const auto user = folder.get().getChildFile ("IRs");
    const auto outside = folder.get().getChildFile ("elsewhere");
    touch (user.getChildFile ("own/a.wav"));
    touch (outside.getChildFile ("secret.wav"));
    link (user, user.getChildFile ("own/cycle"));                        // back to the root
    link (user.getChildFile ("own"), user.getChildFile ("own/self"));    // to its own folder
    // Following this link would walk the whole file system.
    link (juce::File ("/"), user.getChildFile ("root"));
    link (outside, user.getChildFile ("out"));
    link (outside.getChildFile ("secret.wav"), user.getChildFile ("secret.wav"));
    link (user.getChildFile ("own/a.wav"), user.getChildFile ("alias.wav")); // inside: followed

    const auto listed = relativeNames (listIrFiles (filesBelow (user), {}), user);
    EXPECT_TRUE (listed.contains ("own/a.wav"));
    EXPECT_TRUE (listed.contains ("alias.wav"));
    // The count rules out repeats through the links, such as own/self/a.wav, as well as files from
    // outside.
    EXPECT_EQ (listed.size(), 2) << listed.joinIntoString (", ");
    // A second route to the same files, through a folder tree that is then flattened; it must
    // apply the same link rules as filesBelow.
    const auto scanned = relativeNames (flattenIrFolder (scanIrFolder (user)), user);
    EXPECT_EQ (scanned.size(), 2) << scanned.joinIntoString (", ");
    EXPECT_FALSE (scanned.contains ("secret.wav"));

    const auto target = folder.get().getChildFile ("copy");
    EXPECT_EQ (copyIrFolder (user, target), 2);
    EXPECT_FALSE (target.getChildFile ("secret.wav").exists());
    EXPECT_FALSE (target.getChildFile ("out").exists());
    EXPECT_FALSE (target.getChildFile ("root").exists());
    EXPECT_FALSE (target.getChildFile ("own/cycle").exists());
}

TEST (UserIrLibrary, AddingAFileTwiceStoresItOnceAndRefusalsSayWhy)
{
    TemporaryFolder folder;
    const auto bytes = response();
    const auto first = folder.get().getChildFile ("one.wav");
    const auto second = folder.get().getChildFile ("sub/two.wav");
    for (const auto& f : { first, second })
    {
        f.getParentDirectory().createDirectory();
        f.replaceWithData (bytes.getData(), bytes.getSize());
    }
    UserIrStore store;
    juce::ValueTree state ("state");
    ASSERT_TRUE (addCabIrFile (first, store, state, folder.get()));
    const auto key = state["cab_ir_user"].toString();
    // The address is kept, not just the content, to show later that the second add did not replace
    // the stored block.
    const auto* stored = store.find (key);
    ASSERT_TRUE (addCabIrFile (second, store, state, folder.get()));
    EXPECT_EQ (state["cab_ir_user"].toString(), key);
    EXPECT_EQ (store.find (key), stored) << "equal bytes keep the first stored block";
    // The key stays the same, but the recorded path moves to the file added last, relative to the
    // folder passed in.
    EXPECT_EQ (state["cab_ir_from"].toString(), "sub/two.wav");

    const auto over = touch (folder.get().getChildFile ("over.wav"), UserIrStore::maxBytes + 1);
    const auto text = folder.get().getChildFile ("notes.wav");
    text.replaceWithText ("not audio");
    struct Case { juce::File file; const char* says; };
    // One case for each kind of refusal: too many bytes (8 * 1024 * 1024 = 8,388,608 is the
    // limit), a .wav name with text inside, and a missing path.
    const Case cases[] = { { over, "8,388,608" }, { text, "not a WAV or AIFF" }, { folder.get().getChildFile ("gone.wav"), "not a file" } };
    for (const auto& c : cases)
    {
        juce::String why;
        // A new tree for each case, so having no properties shows that a refusal writes nothing to
        // the state.
        juce::ValueTree untouched ("state");
        EXPECT_FALSE (addCabIrFile (c.file, store, untouched, folder.get(), &why));
        EXPECT_TRUE (why.contains (c.says)) << why;
        EXPECT_TRUE (why.startsWith (c.file.getFileName())) << why;
        EXPECT_EQ (untouched.getNumProperties(), 0);
    }
}

TEST (UserIrLibrary, AFileLeftOutForItsSizeIsLoggedOnceAcrossRescans)
{
    // Has to exist before the calls below, which find the folder and the log by key alone.
    const TemporaryHome home;
    const juce::String key = "VesperAmp";
    const auto folder = userIrFolder (key);
    const auto big = folder.getChildFile ("Big Room.wav");
    ASSERT_TRUE (DamagedFiles::sparse (big, static_cast<std::int64_t> (UserIrStore::maxBytes) + 1));
    // Over the limit as well, but its name rules it out first, so it must appear neither in
    // tooLarge nor in the log.
    touch (folder.getChildFile ("notes.txt"), UserIrStore::maxBytes + 1); // not a response file at all
    const auto bytes = makeWav ({ decayingNoise (480, 5) }, IrFileShape {});
    ASSERT_TRUE (folder.getChildFile ("Small Room.wav").replaceWithData (bytes.getData(), bytes.getSize()));

    UserIrLibrary library;
    for (int scan = 0; scan < 2; ++scan)
        library.rescan (key, false);
    EXPECT_EQ (relativeNames (library.files(), folder), juce::StringArray ("Small Room.wav"));
    // Still reported after the second scan: only the log line is limited to one, not the list.
    EXPECT_EQ (library.tooLarge(), juce::Array<juce::File> (big));
    const auto lines = refusalsOf (key, big);
    ASSERT_EQ (lines.size(), 1);
    EXPECT_TRUE (lines[0].endsWith (": larger than 8 MB (8,388,608 bytes)")) << lines[0];
    // Counts all the lines for this key, so it also shows that notes.txt was not logged.
    EXPECT_EQ (problemLogLines (key).size(), 1);
}
