/*
 * Follows the choice of a cabinet response from the parameter and state to the loaded slot.
 * describeCabIr() turns the parameter index and the cab_ir_ properties into a choice that is
 * factory, user or missing, and installCabIrChoice() loads it or reports a refusal. User bytes
 * come from a UserIrStore by key; factory bytes come from a FactoryIrCache, which keeps listings
 * and bytes for each folder it has seen. Most tests build a temporary factory folder with an
 * optional set list named after the product key, which is why the keys differ between tests.
 */
#include "cabinets/CabIrChoice.h"
#include "cabinets/FactoryIrCache.h"
#include "cabinets/IrReader.h"
#include "cabinets/UserIrFolder.h"
#include "cabinets/UserIrLibrary.h"

#include "resources/UserFolders.h"
#include "resources/ChoiceLists.h"
#include "tests/support/CabirIrFiles.h"
#include "tests/support/DamagedFiles.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/Fixtures.h"
#include "tests/support/NamedPipe.h"
#include "tests/support/ParameterHost.h"
#include "resources/ParameterIds.h"

#include <gtest/gtest.h>

#include <functional>

using namespace meridian;
using namespace vesper::test;

namespace
{
/** A parameter state with the `cab_ir` choice. */
class CabIrHost : public vesper::test::ParameterHost
{
public:
    // layout() is static because it runs before the base class, and so before this object, is
    // constructed.
    CabIrHost() : vesper::test::ParameterHost (layout()) {}

    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout l;
        l.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ids::cabIr, 1 }, "Cabinet IR", factoryIrNames, defaultFactoryIr));
        return l;
    }

    void choose (int index)
    {
        auto* p = parameters.getParameter (ids::cabIr);
        // The host's setter takes a value from 0 to 1, so the row index has to be converted first;
        // passing the bare index would not select that row.
        p->setValueNotifyingHost (p->convertTo0to1 (static_cast<float> (index)));
    }
};

// Tests that must tell one response from another ask for different frame counts and compare sizes,
// not samples.
juce::MemoryBlock response (std::size_t frames = 480, double rate = 48000.0)
{
    IrFileShape shape;
    shape.rate = rate;
    return makeWav ({ decayingNoise (frames, 5) }, shape);
}

// A failed assertion in here leaves only this helper; the calling test carries on with its next
// statement.
void write (const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
}
} // namespace

TEST (CabIrChoice, LabelsNameTheOriginOfTheResponse)
{
    UserIrStore store;
    // The key is a hash of the bytes, a dash and the byte count, here 3. Adding the same bytes
    // again therefore gives the same key.
    const auto key = store.add ("abc", 3);
    EXPECT_EQ (key, "e71fa2190541574b-3");
    EXPECT_EQ (store.add ("abc", 3), key);

    CabIrChoice choice;
    choice.index = 21;
    EXPECT_EQ (cabIrLabel (choice), "factory:21");
    // The index stays 21 from here on. The label takes the first that applies of missing, user and
    // factory, so user data hides the index and a missing name hides both.
    choice.userData = store.find (key);
    choice.userKey = key;
    EXPECT_EQ (cabIrLabel (choice), "user:e71fa2190541574b-3");
    choice.missing = "01-cookie-monster.wav";
    EXPECT_EQ (cabIrLabel (choice), "missing:01-cookie-monster.wav");
}

TEST (CabIrChoice, DescribesUserFactoryAndMissingResponses)
{
    TemporaryFolder nowhere;
    // The child folder is never created, so the cache looks at a path that does not exist.
    FactoryIrCache noFactory ([&nowhere] (const juce::String&) { return nowhere.get().getChildFile ("absent"); });
    CabIrHost host;
    UserIrStore store;
    const juce::String productKey = "cabir-describe";

    host.choose (5);
    auto choice = describeCabIr (host.parameters, store, productKey, EditionKind::guitar, false, noFactory);
    EXPECT_EQ (choice.index, 5);
    // Index 5 belongs to the file numbered 06: rows count from 0, file names from 1.
    EXPECT_EQ (cabIrLabel (choice), "missing:06-vertical-lip-stabber.wav") << "no factory folder: every file is missing";
    EXPECT_EQ (cabIrLabel (describeCabIr (host.parameters, store, productKey, EditionKind::guitar, true, noFactory)), "factory:5")
        << "channels that carry their own cabinets report nothing missing";
    EXPECT_EQ (cabIrLabel (describeCabIr (host.parameters, store, "cabir-bass", EditionKind::bass, false, noFactory)), "factory:5");

    auto& state = host.parameters.state;
    // No bytes in the store have this key, so the response is missing. Until the state also holds
    // a name, the key itself has to serve as one.
    state.setProperty ("cab_ir_user", "0123456789abcdef-9", nullptr);
    EXPECT_EQ (cabIrLabel (describeCabIr (host.parameters, store, productKey, EditionKind::guitar, false, noFactory)), "missing:0123456789abcdef-9");
    state.setProperty ("cab_ir_name", "Room A", nullptr);
    EXPECT_EQ (describeCabIr (host.parameters, store, productKey, EditionKind::guitar, false, noFactory).missing, "Room A");

    const auto bytes = response();
    const auto key = store.add (bytes);
    state.setProperty ("cab_ir_user", key, nullptr);
    state.setProperty ("cab_ir_from", "Closed/Room A.wav", nullptr);
    // The store now has the bytes for the key, so the same state describes a user response. The
    // name still comes from the property set above.
    choice = describeCabIr (host.parameters, store, productKey, EditionKind::guitar, false, noFactory);
    ASSERT_NE (choice.userData, nullptr);
    EXPECT_EQ (choice.userData->getSize(), bytes.getSize());
    EXPECT_EQ (choice.name, "Room A");
    EXPECT_EQ (choice.from, "Closed/Room A.wav");
    EXPECT_EQ (cabIrLabel (choice), "user:" + key);
}

TEST (CabIrChoice, AFactoryFileThatAppearsLaterIsFoundByPreloading)
{
    TemporaryFolder factory;
    FactoryIrCache cache ([&factory] (const juce::String&) { return factory.get(); });
    CabIrHost host;
    UserIrStore store;
    const juce::String productKey = "cabir-preload";
    host.choose (5);
    // This first description makes the cache list the folder while it is still empty, which the
    // later expectations build on.
    EXPECT_EQ (cabIrLabel (describeCabIr (host.parameters, store, productKey, EditionKind::guitar, false, cache)), "missing:06-vertical-lip-stabber.wav");
    EXPECT_FALSE (cache.preload (productKey, 5)) << "still absent";

    const auto* row = factoryIrRow (5);
    // The row's texts are passed with their lengths, so nothing depends on a terminating null.
    const auto path = factoryIrPath (juce::String (row->category.data(), row->category.size()),
                                     juce::String (row->fileName.data(), row->fileName.size()));
    const auto bytes = response();
    const auto file = factory.get().getChildFile (path);
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    EXPECT_EQ (cabIrLabel (describeCabIr (host.parameters, store, productKey, EditionKind::guitar, false, cache)), "missing:06-vertical-lip-stabber.wav")
        << "the folder was listed before the file came";

    // preload() looks at the disk again, unlike the description before it, so it is the call that
    // brings in a file which arrived after the listing.
    ASSERT_TRUE (cache.preload (productKey, 5));
    EXPECT_EQ (cabIrLabel (describeCabIr (host.parameters, store, productKey, EditionKind::guitar, false, cache)), "factory:5");
    EXPECT_EQ (cache.find (productKey, EditionKind::guitar, 5).size, static_cast<int> (bytes.getSize()));
}

TEST (CabIrChoice, PublishingTheSameLabelTwiceCountsOnce)
{
    struct Parts
    {
        int microphones = 2;
    };
    PublishedCabIr<Parts> published;
    auto bytes = std::make_shared<const juce::MemoryBlock> (response());
    std::shared_ptr<const Parts> parts = std::make_shared<Parts>();
    // bytes is emptied by the call when the label is new. After that the published object owns the
    // response and the caller must not use its pointer.
    published.publish (bytes, "factory:3", parts);
    EXPECT_EQ (published.generation, 1);
    EXPECT_TRUE (published.published);
    EXPECT_EQ (bytes, nullptr) << "taken over";

    // These are new bytes under the old label. The label alone decides, so nothing is replaced,
    // the generation stays and the caller keeps its pointer.
    auto again = std::make_shared<const juce::MemoryBlock> (response());
    std::shared_ptr<const Parts> noParts;
    published.publish (again, "factory:3", noParts);
    EXPECT_EQ (published.generation, 1);
    EXPECT_NE (again, nullptr) << "left with the caller";
    published.publish (again, "user:x", noParts);
    EXPECT_EQ (published.generation, 2);
    // A new label replaces the parts too, even with none, so the microphones of the earlier
    // response do not linger beside the new one.
    EXPECT_EQ (published.parts, nullptr);
}

TEST (CabIrChoice, AddingAFileWritesItsKeysAndHoldsTheSizeLimit)
{
    TemporaryFolder folder;
    const auto file = folder.get().getChildFile ("Closed").getChildFile ("Room A.wav");
    write (file, response());
    UserIrStore store;
    juce::ValueTree state ("state");
    ASSERT_TRUE (addCabIrFile (file, store, state, folder.get()));
    // The name is the file name without its extension; the origin is the path relative to the
    // folder passed in, with a forward slash.
    EXPECT_EQ (state["cab_ir_name"].toString(), "Room A");
    EXPECT_EQ (state["cab_ir_from"].toString(), "Closed/Room A.wav");
    EXPECT_NE (store.find (state["cab_ir_user"].toString()), nullptr);

    // A short response padded with a JUNK chunk to exactly 8 MiB is taken; one byte more is not.
    const auto exact = [] (std::size_t fileSize)
    {
        const auto small = response (100);
        IrFileShape shape;
        // A chunk adds an 8-byte header to its body, so the body has to be the wanted size less
        // the small file and less 8.
        shape.junkBytes = fileSize - small.getSize() - 8;
        return makeWav ({ decayingNoise (100, 5) }, shape);
    };
    const auto limit = exact (UserIrStore::maxBytes);
    ASSERT_EQ (limit.getSize(), UserIrStore::maxBytes);
    juce::MemoryBlock over (limit);
    // The header still declares the old size, so the file's length alone pushes it over the limit.
    over.append ("x", 1);
    const auto limitFile = folder.get().getChildFile ("limit.wav");
    const auto overFile = folder.get().getChildFile ("over.wav");
    write (limitFile, limit);
    write (overFile, over);
    juce::ValueTree other ("state");
    EXPECT_TRUE (addCabIrFile (limitFile, store, other, folder.get()));
    EXPECT_FALSE (addCabIrFile (overFile, store, other, folder.get()));
    // The state still names the accepted file: refusing the larger one wrote none of the keys.
    EXPECT_EQ (other["cab_ir_name"].toString(), "limit");
    // The store applies the limit by itself as well and answers with an empty key.
    EXPECT_TRUE (store.add (over).isEmpty());

    EXPECT_FALSE (addCabIrFile (folder.get(), store, other, folder.get())) << "a folder";
    EXPECT_FALSE (addCabIrFile (folder.get().getChildFile ("none.wav"), store, other, folder.get()));
    // A device that never ends is read no further than the limit.
    if (const juce::File zeros ("/dev/zero"); zeros.exists())
    {
        EXPECT_FALSE (addCabIrFile (zeros, store, other, folder.get()));
    }
    const auto text = folder.get().getChildFile ("notes.wav");
    // The contents decide, not the .wav extension.
    text.replaceWithText ("not audio");
    EXPECT_FALSE (addCabIrFile (text, store, other, folder.get()));
}

TEST (FactoryIrs, SetsChooseTheRowsAndRedGiantStandsIn)
{
    TemporaryFolder factory;
    const auto dark = response (500);
    write (factory.get().getChildFile ("IRs/Nova 2x12/02-dark-matter.wav"), dark);
    write (factory.get().getChildFile ("IRs/Nova 2x12/11-red-giant.wav"), response (600));
    factory.get().getChildFile ("sets").createDirectory();
    // The set list may contain comment lines starting with "#", blank lines and spaces around a
    // path; one entry remains here.
    factory.get().getChildFile ("sets/cabir-set.txt").replaceWithText ("# factory responses\n  IRs/Nova 2x12/02-dark-matter.wav  \n\n");
    FactoryIrCache cache ([&factory] (const juce::String&) { return factory.get(); });
    // The key also names the set list, sets/cabir-set.txt.
    const juce::String productKey = "cabir-set";

    const auto darkMatter = cache.find (productKey, EditionKind::guitar, 21);
    ASSERT_NE (darkMatter.data, nullptr);
    EXPECT_EQ (darkMatter.size, static_cast<int> (dark.getSize()));
    EXPECT_TRUE (darkMatter.wanted);
    EXPECT_EQ (darkMatter.row, factoryIrRow (21));

    // Not in the set: "RED GIANT" as it is, which the set leaves out too (no bytes, not wanted).
    const auto other = cache.find (productKey, EditionKind::guitar, 0);
    EXPECT_EQ (other.row, factoryIrRow (29));
    EXPECT_EQ (other.data, nullptr);
    EXPECT_FALSE (other.wanted);
    CabIrHost host;
    host.choose (0);
    UserIrStore store;
    // A row the set does not want is not reported as missing, although there are no bytes for it.
    EXPECT_EQ (cabIrLabel (describeCabIr (host.parameters, store, productKey, EditionKind::guitar, false, cache)), "factory:0");

    EXPECT_EQ (cache.find (productKey, EditionKind::guitar, 40).row, factoryIrRow (29)) << "40 is treated as 30, which the set leaves out";
    EXPECT_EQ (cache.find ("cabir-set", EditionKind::bass, 21).data, nullptr) << "the bass edition has no factory responses";
}

TEST (FactoryIrs, AFolderWrittenBeforeTheGroupWasRenamedStillPlaysAndLists)
{
    // Its set list and its files name the group "Orange PPC212V"; one file already sits under the new name.
    TemporaryFolder factory;
    // The three sizes differ, so the length of what is found tells which file was read.
    const auto dark = response (500);
    write (factory.get().getChildFile ("IRs/Orange PPC212V/02-dark-matter.wav"), dark);
    write (factory.get().getChildFile ("IRs/Nova 2x12/11-red-giant.wav"), response (600));
    write (factory.get().getChildFile ("IRs/Orange PPC212V/11-red-giant.wav"), response (700));
    factory.get().getChildFile ("sets").createDirectory();
    factory.get().getChildFile ("sets/cabir-old.txt")
        .replaceWithText ("IRs/Orange PPC212V/02-dark-matter.wav\nIRs/Orange PPC212V/11-red-giant.wav\nIRs/Orange PPC212Vx/a.wav\n");
    // The old group name is replaced only where it is the whole folder name; the entry whose
    // folder merely begins with it stays untouched.
    EXPECT_EQ (irSetEntries (factory.get(), "cabir-old"),
               juce::StringArray ({ "IRs/Nova 2x12/02-dark-matter.wav", "IRs/Nova 2x12/11-red-giant.wav", "IRs/Orange PPC212Vx/a.wav" }));

    FactoryIrCache cache ([&factory] (const juce::String&) { return factory.get(); });
    // The list was translated to the new name but the file lies only under the old one, so the
    // bytes prove that the cache tries the old folder too.
    const auto darkMatter = cache.find ("cabir-old", EditionKind::guitar, 21);
    ASSERT_NE (darkMatter.data, nullptr);
    EXPECT_EQ (darkMatter.size, static_cast<int> (dark.getSize()));
    EXPECT_EQ (cache.fileOf ("cabir-old", *factoryIrRow (21)), factory.get().getChildFile ("IRs/Orange PPC212V/02-dark-matter.wav"));
    EXPECT_EQ (cache.fileOf ("cabir-old", *factoryIrRow (29)), factory.get().getChildFile ("IRs/Nova 2x12/11-red-giant.wav"))
        << "the file under the new name comes first";
    EXPECT_EQ (cache.fileOf ("cabir-old", *factoryIrRow (22)), factory.get().getChildFile ("IRs/Nova 2x12/03-ion-cavity.wav"))
        << "a file that is nowhere is looked for under the new name";

    UserIrLibrary library;
    library.rescan (factory.get(), "cabir-old", {});
    // The list has three entries, but no file was written for the last one, so it is not counted.
    ASSERT_EQ (library.factoryCount(), 2);
    EXPECT_TRUE (library.files().contains (factory.get().getChildFile ("IRs/Orange PPC212V/02-dark-matter.wav")));
    EXPECT_TRUE (library.files().contains (factory.get().getChildFile ("IRs/Nova 2x12/11-red-giant.wav")));
    // The group shown is the new name for both files, including the one that still lies in the old
    // folder.
    EXPECT_EQ (library.group (0), "Nova 2x12");
    EXPECT_EQ (library.group (1), "Nova 2x12");
}

TEST (FactoryIrs, AMissingFactoryFolderWantsEveryRowAndLateFilesAreFound)
{
    TemporaryFolder nowhere;
    FactoryIrCache cache ([&nowhere] (const juce::String&) { return nowhere.get().getChildFile ("absent"); });
    const juce::String productKey = "cabir-none";
    // Without a factory folder there is no set list to leave anything out, so the row is wanted
    // and simply has no bytes yet.
    const auto fifth = cache.find (productKey, EditionKind::guitar, 5);
    EXPECT_EQ (fifth.data, nullptr);
    EXPECT_TRUE (fifth.wanted);
    // Indices outside the table move to its nearest end: 40 becomes 30 and -3 becomes 0. Since
    // each row is wanted here, none is replaced by row 29.
    EXPECT_EQ (cache.find (productKey, EditionKind::guitar, 40).row, factoryIrRow (30));
    EXPECT_EQ (cache.find (productKey, EditionKind::guitar, -3).row, factoryIrRow (0));

    auto late = std::make_shared<const juce::MemoryBlock> (response());
    cache.addLateFound ("cabir-none", 5, late);
    const auto found = cache.find (productKey, EditionKind::guitar, 5);
    // Equal pointers show that the cache hands out the block it was given, not a copy. The caller
    // therefore depends on the cache keeping that block.
    EXPECT_EQ (found.data, late->getData());
    EXPECT_TRUE (found.wanted);
}

TEST (FactoryIrs, EachFactoryFolderHasItsOwnListsAndLateFiles)
{
    TemporaryFolder first, second;
    const juce::File* current = &first.get();
    // The lambda holds a reference to the pointer, so assigning `current` later changes the folder
    // for the same cache.
    FactoryIrCache cache ([&current] (const juce::String&) { return *current; });
    const juce::String productKey = "cabir-folders";
    const auto* row = factoryIrRow (5);
    const auto path = factoryIrPath (juce::String (row->category.data(), row->category.size()),
                                     juce::String (row->fileName.data(), row->fileName.size()));
    write (first.get().getChildFile (path), response());
    first.get().getChildFile ("sets").createDirectory();
    ASSERT_TRUE (first.get().getChildFile ("sets/cabir-folders.txt").replaceWithText (path + "\n"));

    const auto fromFirst = cache.find (productKey, EditionKind::guitar, 5);
    ASSERT_NE (fromFirst.data, nullptr);
    current = &second.get(); // another folder, as when VESPER_FACTORY_DIR changes
    EXPECT_EQ (cache.find (productKey, EditionKind::guitar, 5).data, nullptr) << "the second folder has no responses";
    // The late file is recorded for the folder in force now, the second one. After switching back,
    // row 7 is empty again.
    cache.addLateFound (productKey, 7, std::make_shared<const juce::MemoryBlock> (response()));
    EXPECT_NE (cache.find (productKey, EditionKind::guitar, 7).data, nullptr);
    current = &first.get();
    // The same address as before shows that the first folder's bytes stayed in memory while the
    // other folder was in use.
    EXPECT_EQ (cache.find (productKey, EditionKind::guitar, 5).data, fromFirst.data) << "read once per folder";
    EXPECT_EQ (cache.find (productKey, EditionKind::guitar, 7).data, nullptr) << "a late file belongs to its folder";
}

TEST (FactoryIrs, AResponseThatIsNoRegularFileOrTooLargeCountsAsMissing)
{
    // The size given is one byte above the limit, so an oversized file fails by the smallest
    // margin.
    const auto cases = DamagedFiles::inPlaceOfAFile (UserIrStore::maxBytes + 1);
    const auto* row = factoryIrRow (5);
    const auto path = factoryIrPath (juce::String (row->category.data(), row->category.size()),
                                     juce::String (row->fileName.data(), row->fileName.size()));
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryFolder factory;
        const auto file = factory.get().getChildFile (path);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (c.make (file));
        factory.get().getChildFile ("sets").createDirectory();
        ASSERT_TRUE (factory.get().getChildFile ("sets/cabir-damaged.txt").replaceWithText (path + "\n"));
        FactoryIrCache cache ([&factory] (const juce::String&) { return factory.get(); });
        // Opening a named pipe for reading normally waits for a writer. The lookups run inside
        // this helper so that a wait shows up as a failure.
        EXPECT_TRUE (NamedPipe::finishesUnblocked (file, [&]
        {
            const auto found = cache.find ("cabir-damaged", EditionKind::guitar, 5);
            EXPECT_EQ (found.data, nullptr);
            EXPECT_TRUE (found.wanted) << "listed, so a later copy is still taken";
            // preload() goes to the disk again and must turn the same file down, as the lookup
            // did.
            EXPECT_FALSE (cache.preload ("cabir-damaged", 5));
        }));
    }
}

TEST (FactoryIrs, TheUserFolderScansInNaturalOrderWithSubfoldersFirst)
{
    TemporaryFolder folder;
    const auto& root = folder.get();
    // The hidden file and the text file have to be left out. Numbers compare by value, which puts
    // "b 9" before "b 10", and case does not matter, so "A" comes before "b".
    for (const char* name : { "b 10.wav", "b 9.wav", "A.aiff", ".hidden.wav", "notes.txt", "Z/x.wav" })
        write (root.getChildFile (name), response());
    root.getChildFile ("Empty").createDirectory();
    // A link back to the folder itself is not followed round and round.
    root.getChildFile ("Z/loop").createSymbolicLink (root, true);

    juce::StringArray relative;
    for (const auto& file : flattenIrFolder (scanIrFolder (root)))
        relative.add (file.getRelativePathFrom (root));
    EXPECT_EQ (relative.joinIntoString ("|"), "Z/x.wav|A.aiff|b 9.wav|b 10.wav");
    // Flattening loses the empty folder because it yields files only, so the tree itself has to be
    // examined for it.
    const auto tree = scanIrFolder (root);
    ASSERT_GE (tree.children.size(), 2u);
    EXPECT_EQ (tree.children[0].path.getFileName(), "Empty") << "an empty folder is kept";
}

TEST (FactoryIrs, TheBassEditionAdoptsTheFirstUsableUserFile)
{
    TemporaryFolder folder;
    const auto& root = folder.get();
    // Sorted first: a 10 MB file, then a broken one; the 2-second response after them is adopted.
    juce::MemoryBlock huge (10'000'000, true);
    // 10,000,000 bytes are above the limit of 8,388,608, so this file is passed over for its size,
    // while the next one has only the first four bytes of a header.
    write (root.getChildFile ("1 huge.wav"), huge);
    write (root.getChildFile ("2 broken.wav"), juce::MemoryBlock ("RIFF", 4));
    write (root.getChildFile ("3 good.wav"), response (96000));

    UserIrStore store;
    // Two states sit under one preset: one has no response of its own, the other already names
    // one. Only the first may be filled in.
    juce::ValueTree preset ("preset");
    juce::ValueTree state ("state");
    juce::ValueTree chosen ("state");
    chosen.setProperty ("cab_ir_user", "kept", nullptr);
    preset.appendChild (state, nullptr);
    preset.appendChild (chosen, nullptr);

    // The guitar call comes first, while the state is still empty; after the bass call it could no
    // longer show that nothing was adopted.
    adoptFirstUserIr (EditionKind::guitar, store, preset, root);
    EXPECT_FALSE (state.hasProperty ("cab_ir_user")) << "guitar editions adopt nothing";

    adoptFirstUserIr (EditionKind::bass, store, preset, root);
    EXPECT_EQ (state["cab_ir_name"].toString(), "3 good");
    EXPECT_EQ (state["cab_ir_from"].toString(), "3 good.wav");
    EXPECT_NE (store.find (state["cab_ir_user"].toString()), nullptr);
    EXPECT_EQ (chosen["cab_ir_user"].toString(), "kept");
}

TEST (CabIrChoice, InstallingAChoiceLoadsUserFactoryOrSilence)
{
    TemporaryFolder factory;
    write (factory.get().getChildFile ("IRs/Nova 2x12/11-red-giant.wav"), response (700));
    FactoryIrCache cache ([&factory] (const juce::String&) { return factory.get(); });
    CabIrSlot slot;
    prepareCabIrSlot (slot, 48000.0, 2, 256, false);
    // The length of the source tells what is loaded: 0 for nothing yet, 1 for silence, 900 for the
    // user's response. The slot's mutex is held while reading it.
    const auto sourceLength = [&slot]
    {
        const std::lock_guard<std::mutex> lock (slot.mutex);
        return slot.source.size();
    };

    CabIrChoice choice;
    choice.index = 29;
    installCabIrChoice (slot, choice, "cabir-install", EditionKind::guitar, cache);
    EXPECT_EQ (sourceLength(), 0u) << "no set file: nothing loaded, the guitar edition keeps what it had";

    UserIrStore store;
    const auto key = store.add (response (900));
    choice.userData = store.find (key);
    choice.userKey = key;
    // User data takes precedence over the index, which still points to factory row 29.
    installCabIrChoice (slot, choice, "cabir-install", EditionKind::guitar, cache);
    EXPECT_EQ (sourceLength(), 900u);

    // With the user data gone the choice falls back to row 29, which a bass edition does not have.
    // A slot that still held the 900 frames would play a response nobody chose.
    choice.userData = nullptr;
    installCabIrChoice (slot, choice, "cabir-install-bass", EditionKind::bass, cache);
    EXPECT_EQ (sourceLength(), 1u) << "a bass edition without the factory response goes silent";

    // Loads the user's response again, so that the next step has something to silence.
    choice.userData = store.find (key);
    installCabIrChoice (slot, choice, "cabir-install", EditionKind::guitar, cache);
    ASSERT_EQ (sourceLength(), 900u);
    // The user data is still set on this choice, so the result also shows that a missing name
    // overrides it.
    choice.missing = "gone.wav";
    installCabIrChoice (slot, choice, "cabir-install", EditionKind::guitar, cache);
    EXPECT_EQ (sourceLength(), 1u) << "a missing response silences rather than keeping an unrelated one";
}

TEST (CabIrChoice, AResponseThatIsThereButUnreadableComesBackAsTheRefusal)
{
    const juce::String productKey = "cabir-refused";
    const auto* row = factoryIrRow (5);
    const auto fileName = juce::String (row->fileName.data(), row->fileName.size());
    const auto path = factoryIrPath (juce::String (row->category.data(), row->category.size()), fileName);
    // `missing` says what the description reports before anything is loaded, `why` what the
    // installation then answers. Damaged bytes look like a normal file to the description and are
    // only refused by the reader. The empty file, the pipe and the oversized file count as missing
    // and also carry a reason. An absent file is missing without one.
    const struct
    {
        const char* name;
        std::function<bool (const juce::File&)> make; // null: no file at all
        const char* why;                              // empty: nothing refused
        bool missing;
    } cases[] = {
        { "damaged bytes", [] (const juce::File& f) { return f.replaceWithText ("RIFF....WAVEjunk"); }, "", false },
        { "an empty file", [] (const juce::File& f) { return f.create().wasOk(); }, "empty file", true },
        { "a named pipe", NamedPipe::make, "not a regular file", true },
        { "a sparse giant", [] (const juce::File& f) { return DamagedFiles::sparse (f, UserIrStore::maxBytes + 1); }, "larger than 8 MB (8,388,608 bytes)", true },
        { "no file", nullptr, "", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryFolder factory;
        EnvironmentScope environment;
        // The cache finds its folder through factoryFolder(), so the variable has to be set before
        // the first lookup.
        environment.set ("VESPER_FACTORY_DIR", factory.get().getFullPathName());
        const auto file = factory.get().getChildFile (path);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        // The comparison with null comes first because calling an empty std::function throws.
        ASSERT_TRUE (c.make == nullptr || c.make (file));
        ASSERT_TRUE (factory.get().getChildFile ("sets").createDirectory());
        ASSERT_TRUE (factory.get().getChildFile ("sets/cabir-refused.txt").replaceWithText (path + "\n"));
        FactoryIrCache cache ([] (const juce::String& key) { return factoryFolder (key); });
        CabIrHost host;
        host.choose (5);
        UserIrStore store;
        CabIrSlot slot;
        prepareCabIrSlot (slot, 48000.0, 2, 256, false);

        EXPECT_TRUE (NamedPipe::finishesUnblocked (file, [&]
        {
            const auto choice = describeCabIr (host.parameters, store, productKey, EditionKind::guitar, false, cache);
            EXPECT_EQ (choice.missing.isNotEmpty(), c.missing);
            auto refusal = installCabIrChoice (slot, choice, productKey, EditionKind::guitar, cache);
            if (! c.missing)
            {
                EXPECT_TRUE (refusal.why.isNotEmpty()) << "the reader's words";
                EXPECT_EQ (slot.source.size(), 0u) << "refused bytes leave the slot as it was";
            }
            else if (c.make == nullptr)
                EXPECT_FALSE (refusal.isRefused()) << "a file that is not there is missing, not refused";
            else
                EXPECT_EQ (refusal.why, c.why);
            // The refusal gives the bare file name for display and the full path for the log.
            if (refusal.isRefused())
            {
                EXPECT_EQ (refusal.name, fileName);
                EXPECT_EQ (refusal.file, file);
            }

            // Channels that carry their own cabinets still play the factory response until theirs comes.
            refusal = installCabIrChoice (slot, describeCabIr (host.parameters, store, productKey, EditionKind::guitar, true, cache),
                                          productKey, EditionKind::guitar, cache);
            // With the flag set, the description reports nothing missing, so the installation goes
            // for the factory file itself. Each row that put something in its place is refused
            // here, the damaged bytes included.
            EXPECT_EQ (refusal.isRefused(), c.make != nullptr);
        }));
    }

    // Bytes of the state's own response the reader refuses: named, without a file to log.
    UserIrStore store;
    CabIrChoice choice;
    // The store accepts bytes that are no audio; they are judged only when the installation hands
    // them to the reader. Adding through addCabIrFile() would have turned them away earlier.
    const auto key = store.add (juce::MemoryBlock ("not a response", 14));
    choice.userData = store.find (key);
    choice.userKey = key;
    choice.name = "Blue Room";
    CabIrSlot slot;
    prepareCabIrSlot (slot, 48000.0, 2, 256, false);
    const auto refusal = installCabIrChoice (slot, choice, productKey, EditionKind::guitar);
    EXPECT_EQ (refusal.name, "Blue Room");
    // A response from the state has no file of its own, so the refusal carries an empty path and
    // takes its name from the choice.
    EXPECT_EQ (refusal.file, juce::File());
    EXPECT_EQ (refusal.why, "not a WAV or AIFF file");
}
