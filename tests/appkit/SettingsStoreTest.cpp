/*
 * Exercises a JSON settings store on real files, together with its problem log, its lock between
 * threads, IR set manifests, a store of IRs keyed by content and the guard that sets unreadable
 * files aside. Most store tests take a key of their own, wipe its folder, put text straight into
 * the file and read it back through the store, so get has to follow the disk. The log test sets up
 * a temporary home before it asks for the log's path.
 */
#include "appkit/DamagedFileGuard.h"
#include "appkit/SettingsStore.h"
#include "cabinets/UserIrStore.h"
#include "processor/edition/LitByGuitar.h"
#include "processor/edition/Product.h"
#include "resources/ProblemLog.h"
#include "resources/SettingsKeys.h"
#include "resources/UserFolders.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using quillmark::appkit::SettingsStore;
using namespace meridian;

namespace
{
/** A product key of its own per test, so each test has a fresh settings file. */
SettingsStore& freshStore (const char* key)
{
    // The same key gives the same store object, so only the folder on disk is wiped. A test that
    // writes the file by hand must create the folder again first; set does that itself.
    auto& store = SettingsStore::forProductKey (key);
    store.file().getParentDirectory().deleteRecursively();
    return store;
}
} // namespace

TEST (SettingsStore, LivesInTheProductsUserFolder)
{
    auto& store = SettingsStore::forProductKey (vesperProduct().keyText());
    EXPECT_EQ (store.file(), userFolder ("VesperAmp").getChildFile ("settings.json"));
    // The folder carries the product's name with its space, not the key.
    EXPECT_TRUE (store.file().getFullPathName().endsWith (".config/Tolland Rook/Amps/Vesper Amp/settings.json"));
    EXPECT_EQ (&SettingsStore::forProductKey ("VesperAmp"), &store);
    // A key that belongs to no product is used as the folder name itself.
    EXPECT_TRUE (SettingsStore::forProductKey ("NoSuchKey").file().getFullPathName().endsWith ("Amps/NoSuchKey/settings.json"));
}

TEST (SettingsStore, MissingOrDamagedFilesReadAsDefaults)
{
    auto& store = freshStore ("StoreDefaults");
    EXPECT_EQ (static_cast<int> (store.get (settingsKeys::tuner_reference_hz, 440)), 440);

    store.file().getParentDirectory().createDirectory();
    // Valid JSON but an array, so it counts as no settings at all and the default is used.
    ASSERT_TRUE (store.file().replaceWithText ("[1,2]"));
    EXPECT_EQ (static_cast<int> (store.get (settingsKeys::tuner_reference_hz, 440)), 440);

    ASSERT_TRUE (store.file().replaceWithText (R"({"tuner_reference_hz": "four forty", "show_spectra": true})"));
    // The store does not check types: a string under a numeric key comes back as that string and
    // the default is not used, so checking is left to the caller.
    EXPECT_EQ (store.get (settingsKeys::tuner_reference_hz, 440).toString(), "four forty");
}

TEST (SettingsStore, NumbersTooLongForAnyIntegerReadAsDefaults)
{
    auto& store = freshStore ("StoreOverlong");
    store.file().getParentDirectory().createDirectory();
    ASSERT_TRUE (store.file().replaceWithText ("[66666666666666666666]"));
    EXPECT_EQ (static_cast<int> (store.get (settingsKeys::tuner_reference_hz, 440)), 440);
    // Dropping the number leaves an empty array, so the get above has already moved the file
    // aside. Deleting the copy proves that it was there and clears the way for the later check
    // that none appears.
    EXPECT_TRUE (store.file().getSiblingFile ("settings.json.damaged").deleteFile()) << "an array is no settings object";

    ASSERT_TRUE (store.file().replaceWithText (R"({"tuner_reference_hz": 99999999999999999999, "tuner_display": 2})"));
    // Only the long number is dropped: its key reads as the default 440, while tuner_display
    // beside it keeps its 2.
    EXPECT_EQ (static_cast<int> (store.get (settingsKeys::tuner_reference_hz, 440)), 440);
    EXPECT_EQ (static_cast<int> (store.get (settingsKeys::tuner_display, 0)), 2);

    // Still an object: rewritten without the number, not set aside.
    EXPECT_TRUE (store.set (settingsKeys::show_spectra, true));
    EXPECT_FALSE (store.file().getSiblingFile ("settings.json.damaged").exists());
    EXPECT_EQ (static_cast<int> (store.get (settingsKeys::tuner_display, 0)), 2);
    // set writes back what it could parse, so the long number is now gone from the disk too.
    EXPECT_FALSE (store.file().loadFileAsString().contains ("999"));
}

TEST (SettingsStore, WritesWholeFilesAndKeepsADamagedOne)
{
    auto& store = freshStore ("StoreWrites");
    EXPECT_TRUE (store.set (settingsKeys::tuner_reference_hz, 432));
    EXPECT_TRUE (store.set (settingsKeys::tuner_display, 1));
    EXPECT_EQ (static_cast<int> (store.get (settingsKeys::tuner_reference_hz, 440)), 432);
    EXPECT_EQ (static_cast<int> (store.get (settingsKeys::tuner_display, 0)), 1);
    EXPECT_TRUE (store.file().loadFileAsString().endsWith ("\n"));
    // Exactly one file: two writes have left no temporary file behind in the folder.
    EXPECT_EQ (store.file().getParentDirectory().findChildFiles (juce::File::findFiles, false).size(), 1);

    // A truncated object, and an array (the framework calls it an object too, with no properties).
    for (const juce::String damaged : { "{\"tuner_reference_hz\": 415, \"tuner_tuning\": \"drop", "[1,2]" })
    {
        ASSERT_TRUE (store.file().replaceWithText (damaged));
        // set has to work on a file it cannot read: the old text goes aside and a new object is
        // begun.
        EXPECT_TRUE (store.set (settingsKeys::tuner_display, 0)) << damaged;
        // In the second round a damaged copy from the first is already there and has to be
        // replaced, since the copy must equal this round's text.
        EXPECT_EQ (store.file().getSiblingFile ("settings.json.damaged").loadFileAsString(), damaged);
        // The default 5 differs from the stored 0, so a value that was never written would show.
        EXPECT_EQ (static_cast<int> (store.get (settingsKeys::tuner_display, 5)), 0);
    }
}

TEST (SettingsStore, AFullDiskKeepsTheSettingsAndSaysNotWritten)
{
    auto& store = freshStore ("StoreFullDisk");
    ASSERT_TRUE (store.set (settingsKeys::tuner_reference_hz, 432));
    const auto before = store.file().loadFileAsString();
    {
        // The limit makes the write fail inside this block only; the checks after it run without
        // it.
        vesper::test::FileSizeLimit full (8);
        ASSERT_TRUE (full.ok);
        EXPECT_FALSE (store.set (settingsKeys::tuner_display, 1));
    }
    // A failed write must leave the old text whole, and must not lead to a good file being set
    // aside as damaged.
    EXPECT_EQ (store.file().loadFileAsString(), before);
    EXPECT_EQ (static_cast<int> (store.get (settingsKeys::tuner_reference_hz, 440)), 432);
    EXPECT_FALSE (store.file().getSiblingFile ("settings.json.damaged").exists());
}

TEST (SettingsStore, AFailedWriteAndAFileKeptAsideEachLeaveALineInTheProblemLog)
{
    const vesper::test::TemporaryHome home;
    const auto key = vesperProduct().keyText();
    const auto log = ProblemLog::fileFor (key);
    const auto folder = home.get().getChildFile ("elsewhere");
    ASSERT_TRUE (folder.createDirectory());
    // Built directly on a folder instead of through forProductKey. The folder decides where the
    // settings lie, and the key decides which log gets the lines.
    const SettingsStore store (folder, key);
    // Cut off after the comma, so it is no JSON object. The get below answers with the default 0,
    // and it is this read, not a set, that keeps the file aside and writes the log line.
    ASSERT_TRUE (store.file().replaceWithText ("{\"tuner_display\": 2,"));
    EXPECT_EQ (static_cast<int> (store.get (settingsKeys::tuner_display, 0)), 0);
    EXPECT_TRUE (log.loadFileAsString().contains ("  kept aside  " + store.file().getFullPathName() + " as settings.json.damaged: not a JSON settings object"))
        << log.loadFileAsString();

    {
        vesper::test::ReadOnlyFolder readOnly (folder);
        VESPER_REQUIRE_READ_ONLY (readOnly);
        EXPECT_FALSE (store.set (settingsKeys::tuner_display, 1));
    }
    EXPECT_TRUE (log.loadFileAsString().contains ("  not saved  " + store.file().getFullPathName() + ": the folder is read-only ("))
        << log.loadFileAsString();
}

TEST (SettingsStoreConcurrency, ASetThatCannotTakeTheLockChangesNothingAndSaysSo)
{
    auto& store = freshStore ("StoreLockTimeout");
    ASSERT_TRUE (store.set (settingsKeys::tuner_display, 1));
    const auto before = store.file().loadFileAsString();

    // The flags hand over between the threads: held reports that the lock is taken, and release
    // lets the holder drop it.
    std::atomic<bool> held { false }, release { false };
    std::thread holder ([&]
    {
        // Taken on another thread, so that set meets a lock its own thread does not hold. It is
        // freed when the lambda ends.
        const SettingsStore::Lock lock (store);
        held = lock.isHeld();
        while (! release)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
    });
    // Without this wait set could run before the holder has the lock, and would then succeed.
    while (! held)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    // release is still false, so the lock cannot come free meanwhile: set has to give up and
    // report it.
    EXPECT_FALSE (store.set (settingsKeys::tuner_display, 2));
    EXPECT_EQ (store.file().loadFileAsString(), before);
    release = true;
    // Joined first, so the lock is certainly free for the next set.
    holder.join();

    EXPECT_TRUE (store.set (settingsKeys::tuner_display, 2));
    EXPECT_EQ (static_cast<int> (store.get (settingsKeys::tuner_display, 0)), 2);
}

TEST (SettingsStoreConcurrency, WritersLoseNoKey)
{
    auto& store = freshStore ("StoreConcurrency");
    std::vector<std::thread> writers;
    // A set must keep the keys already in the file, so two threads starting from the same old text
    // would wipe out each other's key. Four threads with ten distinct keys each must leave 4 x 10
    // = 40.
    for (int t = 0; t < 4; ++t)
        writers.emplace_back ([&store, t]
        {
            for (int i = 0; i < 10; ++i)
                EXPECT_TRUE (store.set (juce::Identifier ("key_" + juce::String (t) + "_" + juce::String (i)), i));
        });
    for (auto& w : writers)
        w.join();
    const auto all = store.readAll();
    EXPECT_EQ (all.getDynamicObject()->getProperties().size(), 40);
}

TEST (SettingsStore, LitByGuitarIsReadOncePerRun)
{
    auto* first = viewLitByGuitar (vesperProduct());
    // An equal pointer on the second call shows that the first value is shared and was not made
    // anew.
    EXPECT_EQ (viewLitByGuitar (vesperProduct()), first);
    EXPECT_FALSE (*first);
}

TEST (UserFolders, SetManifestsKeepTrimmedPathLines)
{
    vesper::test::TemporaryFolder factory;
    factory.get().getChildFile ("sets").createDirectory();
    // A comment line, a blank line and a path with spaces and a carriage return around it: only
    // the trimmed path is kept.
    ASSERT_TRUE (factory.get().getChildFile ("sets/VesperAmp.txt").replaceWithText ("# factory set\r\n\n   IRs/Other/01-a.wav  \r\n"));
    EXPECT_EQ (irSetEntries (factory.get(), "VesperAmp"), juce::StringArray ({ "IRs/Other/01-a.wav" }));
    // A set without a manifest gives an empty list, not an error.
    EXPECT_TRUE (irSetEntries (factory.get(), "Missing").isEmpty());
    EXPECT_EQ (factoryIrPath ("Nova 2x12", "02-dark-matter.wav"), "IRs/Nova 2x12/02-dark-matter.wav");
    EXPECT_TRUE (factoryFolder ("VesperAmp").getFullPathName().endsWith ("vesper-amp/Factory"));
}

TEST (UserIrStore, KeysAreTheFnvHashAndSizeAndEntriesStay)
{
    // cbf29ce484222325 is the starting value of the 64-bit FNV-1a hash, so it is what no bytes at
    // all give. The part after the dash is the size in bytes.
    EXPECT_EQ (userIrKey ("", 0), "cbf29ce484222325-0");
    EXPECT_EQ (userIrKey ("a", 1), "af63dc4c8601ec8c-1");

    UserIrStore store;
    juce::MemoryBlock bytes (1000, true);
    const auto key = store.add (bytes);
    EXPECT_EQ (key, userIrKey (bytes.getData(), bytes.getSize()));
    const auto* stored = store.find (key);
    ASSERT_NE (stored, nullptr);
    // Adding the same bytes again returns the same key and leaves the entry at its address, so a
    // pointer from find survives this.
    EXPECT_EQ (store.add (bytes), key);
    EXPECT_EQ (store.find (key), stored);
    EXPECT_EQ (store.find ("nothing"), nullptr);

    // An empty key means refused: either there were no bytes or there were more than maxBytes.
    // Exactly maxBytes is still taken.
    EXPECT_EQ (store.add (juce::MemoryBlock()), "");
    juce::MemoryBlock limit (UserIrStore::maxBytes, true);
    EXPECT_NE (store.add (limit), "");
    juce::MemoryBlock over (UserIrStore::maxBytes + 1, true);
    EXPECT_EQ (store.add (over), "");
}

TEST (DamagedFileGuard, RemovesSettingValuesThatHoldUnreadableXml)
{
    juce::PropertySet settings;
    // This value begins as an element and holds a processing instruction followed by text, so it
    // is removed. The same characters under plain stay, because that value is not XML as a whole.
    settings.setValue ("audioSetup", "<DEVICESETUP><?x?>t</DEVICESETUP>");
    settings.setValue ("kept", "<DEVICESETUP deviceType=\"ALSA\"/>");
    settings.setValue ("plain", "text, not XML: <?x?>t");
    settings.setValue ("number", 3);
    EXPECT_EQ (quillmark::appkit::removeUnreadableXmlValues (settings), 1);
    EXPECT_FALSE (settings.containsKey ("audioSetup"));
    EXPECT_TRUE (settings.containsKey ("kept"));
    EXPECT_TRUE (settings.containsKey ("plain"));
    EXPECT_EQ (settings.getIntValue ("number"), 3);
}

TEST (DamagedFileGuard, SetsAsideUnreadableTextAndKeepsGoodText)
{
    vesper::test::TemporaryFolder folder;
    const auto good = folder.get().getChildFile ("standalone.settings");
    ASSERT_TRUE (good.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES/>\n"));
    EXPECT_FALSE (quillmark::appkit::setAsideIfUnreadable (good).wasSetAside());
    const auto hanging = folder.get().getChildFile ("other.settings");
    ASSERT_TRUE (hanging.replaceWithText ("<PROPERTIES><?x?>t</PROPERTIES>"));
    EXPECT_TRUE (quillmark::appkit::setAsideIfUnreadable (hanging).wasSetAside());
    const auto binary = folder.get().getChildFile ("binary.settings");
    // The data holds zero bytes, so its length comes from sizeof, less one for the zero that
    // closes the literal.
    const char packed[] = "PROP\x01\x00\x00\x00name\x00\xfd\xfd";
    ASSERT_TRUE (binary.replaceWithData (packed, sizeof (packed) - 1));
    EXPECT_TRUE (quillmark::appkit::setAsideIfUnreadable (binary).wasSetAside()) << "the framework's binary form is never ours";
    EXPECT_TRUE (good.existsAsFile());

    const auto bad = folder.get().getChildFile ("update.settings");
    // A value cut off in the middle, ending in bytes that are not valid UTF-8.
    const char bytes[] = "<PROPERTIES><VALUE name=\"a\" val=\"\xea\x0b";
    ASSERT_TRUE (bad.replaceWithData (bytes, sizeof (bytes) - 1));
    EXPECT_TRUE (quillmark::appkit::setAsideIfUnreadable (bad).wasSetAside());
    EXPECT_FALSE (bad.existsAsFile());
    // Equal size shows that the copy set aside was not cut short at the bad bytes.
    EXPECT_EQ (folder.get().getChildFile ("update.settings.damaged").getSize(), static_cast<juce::int64> (sizeof (bytes) - 1));
}

TEST (SettingsStore, AnotherHomeGetsAStoreOfItsOwnAndTheFirstStaysAsItWas)
{
    // Kept as a reference while the home changes, so this store has to stay alive and in place
    // through the block below.
    auto& outer = SettingsStore::forProductKey ("VesperAmp");
    const auto outerFile = outer.file();
    {
        vesper::test::TemporaryHome home;
        auto& inner = SettingsStore::forProductKey ("VesperAmp");
        // The key is the same but the home is not, so a second store is made with a path of its
        // own.
        EXPECT_NE (&inner, &outer);
        EXPECT_EQ (inner.file(), userFolder ("VesperAmp").getChildFile ("settings.json"));
        EXPECT_TRUE (inner.file().isAChildOf (home.get()));
        ASSERT_TRUE (inner.set ("home_probe", 1));
    }
    // Once the temporary home has gone, the key leads back to the very same first object.
    EXPECT_EQ (&SettingsStore::forProductKey ("VesperAmp"), &outer);
    EXPECT_EQ (outer.file(), outerFile);
    EXPECT_TRUE (outer.get ("home_probe", {}).isVoid()) << "what one home's test wrote stays there";
}
