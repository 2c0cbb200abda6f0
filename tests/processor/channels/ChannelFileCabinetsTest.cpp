/*
 * Checks an edition whose cabinets are response files in a user folder instead of numbered slots.
 * The fixture writes three files before a processor scans them; the tests then choose files by
 * their position in the library list and read the recorded name, relative path and content key
 * from the root of the state tree. Later tests carry those records through channel switches, saved
 * state, presets and changes on disk, where rescanIrFiles() must run before the library sees the
 * change.
 */
#include "cabinets/UserIrFolder.h"
#include "processor/AmpProcessor.h"
#include "processor/channels/ChannelEngine.h"
#include "processor/channels/Presets.h"
#include "resources/ChannelTreeKeys.h"
#include "resources/ParameterIds.h"
#include "tests/support/BlockDevices.h"
#include "tests/support/CabirIrFiles.h"
#include "tests/support/ProductWithFileCabinets.h"

#include <gtest/gtest.h>

using namespace meridian;

namespace
{
// The reference form of the cast throws std::bad_cast when the processor runs another kind of
// engine, which ends the test at once.
channels::Engine& engineOf (AmpProcessor& p) { return dynamic_cast<channels::Engine&> (*p.getEngine()); }

juce::String treeText (AmpProcessor& p, const char* key) { return p.parameterState().state.getProperty (key).toString(); }

juce::MemoryBlock responseBytes (unsigned seed)
{
    return vesper::test::makeWav ({ vesper::test::decayingNoise (2400, seed) }, {});
}

// Three response files in the user folder, made before the processor that lists them.
struct FileCabinetRig : ::testing::Test
{
    // The folder is a member with its own initialiser, so it is set before this body runs. It is
    // the product's real user folder, so files left by an earlier run are removed first.
    FileCabinetRig()
    {
        (void) folder.deleteRecursively();
        (void) folder.createDirectory();
        for (const auto& [name, seed] : { std::pair { "01-alpha.wav", 1u }, std::pair { "02-beta.wav", 2u }, std::pair { "sub/03-gamma.wav", 3u } })
            write (name, seed);
    }
    ~FileCabinetRig() override { (void) folder.deleteRecursively(); }

    // The parent folder is made first because a name such as "sub/03-gamma.wav" lies one level
    // down. ASSERT_TRUE returns from its function, which works in a void helper but not in the
    // constructor that calls it.
    void write (const juce::String& name, unsigned seed)
    {
        const auto file = folder.getChildFile (name);
        (void) file.getParentDirectory().createDirectory();
        const auto bytes = responseBytes (seed);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    }

    // Turns a file name without extension into the index that loadIrFile() takes, or -1 when it is
    // not listed. Ask again after a rescan, because a rename can move a file within the list.
    static int position (channels::Channels& ch, const juce::String& stem)
    {
        const auto& files = ch.irLibrary.files();
        for (int i = 0; i < files.size(); ++i)
            if (files.getReference (i).getFileNameWithoutExtension() == stem)
                return i;
        return -1;
    }

    const juce::File folder = userIrFolder (vesper::test::productWithFileCabinets().keyText());
};
} // namespace

TEST_F (FileCabinetRig, TheListIsTheUsersFilesAndAFreshChannelGetsTheFirst)
{
    AmpProcessor p (vesper::test::productWithFileCabinets());
    auto& ch = engineOf (p).channels;
    // Factory files would join the list, so the count of three and the fixed positions below would
    // no longer hold.
    if (ch.irLibrary.factoryCount() > 0)
        GTEST_SKIP() << "a factory folder is installed; this case needs none";
    ASSERT_EQ (ch.irLibrary.files().size(), 3);
    EXPECT_EQ (ch.irLibrary.files()[2].getFileName(), "03-gamma.wav") << "user files are ordered by name, whatever their folder";
    EXPECT_FALSE (engineOf (p).usesCabinetSlots());
    EXPECT_EQ (treeText (p, keys::cabIrName), "01-alpha");
    EXPECT_EQ (treeText (p, keys::cabIrFrom), "01-alpha.wav");
    EXPECT_EQ (ch.userIrIndex(), 0);
    EXPECT_EQ (ch.activeCabinetSlot(), 0) << "no slots: the slot reads as 0";
}

// Each channel keeps the response file chosen on it; a channel never played gets the default.
TEST_F (FileCabinetRig, EachChannelComesBackWithItsOwnFile)
{
    AmpProcessor p (vesper::test::productWithFileCabinets());
    auto& engine = engineOf (p);
    auto& ch = engine.channels;
    ASSERT_TRUE (ch.loadIrFile (position (ch, "02-beta")));
    engine.selectChannel (2);
    // Channel 2 is visited for the first time, so it gets the first entry of the list. The name is
    // read from the list because a factory file may stand before "01-alpha".
    EXPECT_EQ (treeText (p, keys::cabIrName), ch.irLibrary.files()[0].getFileNameWithoutExtension());
    ASSERT_TRUE (ch.loadIrFile (position (ch, "03-gamma")));
    EXPECT_EQ (treeText (p, keys::cabIrFrom), "sub/03-gamma.wav");

    struct Case
    {
        int channel;
        const char* name;
    };
    // The loop starts on channel 2, so its first row is a real switch. Going back to channel 0 a
    // second time shows that the visit to channel 2 did not overwrite its file.
    for (const auto& c : { Case { 0, "02-beta" }, Case { 2, "03-gamma" }, Case { 0, "02-beta" } })
    {
        engine.selectChannel (c.channel);
        EXPECT_EQ (treeText (p, keys::cabIrName), c.name) << "channel " << c.channel;
        EXPECT_EQ (ch.userIrIndex(), position (ch, c.name));
    }
    juce::String refusal;
    // Index 17 lies past the three user files. The refusal gives a text and must leave the
    // recorded "02-beta" in place.
    EXPECT_FALSE (ch.loadIrFile (17, &refusal));
    EXPECT_TRUE (refusal.isNotEmpty());
    EXPECT_EQ (treeText (p, keys::cabIrName), "02-beta");
}

TEST_F (FileCabinetRig, StateAndPresetRoundTripsKeepEveryChannelsFile)
{
    AmpProcessor p (vesper::test::productWithFileCabinets());
    auto& engine = engineOf (p);
    ASSERT_TRUE (engine.channels.loadIrFile (position (engine.channels, "02-beta")));
    engine.selectChannel (1);
    ASSERT_TRUE (engine.channels.loadIrFile (position (engine.channels, "03-gamma")));
    channels::Presets presets (p, engine.channels);
    (void) presets.files().folder().deleteRecursively();
    ASSERT_TRUE (presets.save ("Files").ok);
    juce::MemoryBlock state;
    p.getStateInformation (state);

    // Both routes end in the same checks. The save was made on channel 1, so "02-beta" on channel
    // 0 can come only from that channel's stored values.
    auto check = [this] (AmpProcessor& q, const char* route)
    {
        SCOPED_TRACE (route);
        auto& e = engineOf (q);
        e.poll();
        EXPECT_EQ (e.channels.activeChannel(), 1);
        EXPECT_EQ (treeText (q, keys::cabIrName), "03-gamma");
        e.selectChannel (0);
        EXPECT_EQ (treeText (q, keys::cabIrName), "02-beta");
        EXPECT_EQ (e.channels.userIrIndex(), position (e.channels, "02-beta"));
        e.selectChannel (1);
        EXPECT_EQ (treeText (q, keys::cabIrName), "03-gamma");
    };
    {
        AmpProcessor q (vesper::test::productWithFileCabinets());
        q.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        check (q, "state");
    }
    {
        AmpProcessor q (vesper::test::productWithFileCabinets());
        auto& e = engineOf (q);
        channels::Presets loader (q, e.channels);
        const auto loaded = loader.load (loader.files().fileFor ("Files"));
        ASSERT_TRUE (loaded.ok) << loaded.message;
        check (q, "preset");
    }
}

// A file renamed on disk is found by its bytes and re-recorded without a reload; a file whose
// bytes changed is reloaded once; a recorded file that is gone stays recorded.
TEST_F (FileCabinetRig, TheRecordedFileFollowsRenamesAndChangedBytes)
{
    AmpProcessor p (vesper::test::productWithFileCabinets());
    auto& ch = engineOf (p).channels;
    ASSERT_TRUE (ch.loadIrFile (position (ch, "02-beta")));
    const auto key = treeText (p, keys::cabIrUser);

    ASSERT_TRUE (folder.getChildFile ("02-beta.wav").moveFileTo (folder.getChildFile ("sub/renamed.wav")));
    ch.rescanIrFiles();
    // The recorded path no longer exists, yet the index is found through the unchanged bytes. The
    // record is stale until applyActiveChannel() writes the new name and path.
    EXPECT_EQ (ch.userIrIndex(), position (ch, "renamed")) << "found by its content key";
    EXPECT_TRUE (ch.userIrStale());
    ch.applyActiveChannel();
    EXPECT_EQ (treeText (p, keys::cabIrName), "renamed");
    EXPECT_EQ (treeText (p, keys::cabIrFrom), "sub/renamed.wav");
    EXPECT_EQ (treeText (p, keys::cabIrUser), key) << "the same bytes are not reloaded";
    EXPECT_FALSE (ch.userIrStale());

    // Same path, other bytes: the seed goes from 2 to 9. Now the name still matches and the
    // content key does not, so the response is loaded again and the key changes.
    write ("sub/renamed.wav", 9);
    ch.rescanIrFiles();
    EXPECT_TRUE (ch.userIrStale());
    ch.applyActiveChannel();
    EXPECT_NE (treeText (p, keys::cabIrUser), key);
    EXPECT_EQ (treeText (p, keys::cabIrName), "renamed");
    EXPECT_FALSE (ch.userIrStale()) << "the new key replaces the remembered one";

    ASSERT_TRUE (folder.getChildFile ("sub/renamed.wav").deleteFile());
    ch.rescanIrFiles();
    EXPECT_EQ (ch.userIrIndex(), -1);
    ch.applyActiveChannel();
    EXPECT_EQ (treeText (p, keys::cabIrName), "renamed") << "a missing response stays recorded";
}

TEST_F (FileCabinetRig, TheCabinetSwitchTellsTheHostOnlyOfAChange)
{
    // Counts value changes as a host would see them. It is declared before the processor, so it
    // outlives the parameter that holds a pointer to it.
    struct Count : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool) override {}
        int changes = 0;
    } count;
    AmpProcessor p (vesper::test::productWithFileCabinets());
    auto& ch = engineOf (p).channels;
    auto* cabOn = p.parameterState().getParameter (ids::cabOn);
    ASSERT_TRUE (ch.cabinetOn());
    cabOn->addListener (&count);
    // The cabinet is already on, so this call must stay silent; the one real change below brings
    // the count to 1.
    ch.setCabinetOn (true);
    EXPECT_EQ (count.changes, 0);
    ch.setCabinetOn (false);
    EXPECT_FALSE (ch.cabinetOn());
    EXPECT_EQ (count.changes, 1);
    cabOn->removeListener (&count);
}
