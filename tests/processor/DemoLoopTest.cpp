/*
 * Checks demo loops from the player up to the processor. The player is first fed hand-made
 * buffers, which pins down its stepping, wrapping and rewinding; the processor tests then load WAV
 * files by table index from a folder taken from the settings or, when unset, from the Factory
 * folder. Sample values identify the loop that is playing, so a test can tell a replaced loop from
 * a kept one. The folder setting is kept per product and outlives a processor, so the tests that
 * need it unset remove it first. The last test switches loops while another thread renders.
 */
#include "processor/AmpProcessor.h"
#include "processor/DemoLoopPlayer.h"
#include "processor/DemoLoopTable.h"
#include "appkit/SettingsStore.h"
#include "resources/ParameterIds.h"
#include "resources/SettingsKeys.h"
#include "resources/UserFolders.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/DamagedFiles.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/Fixtures.h"
#include "tests/support/NamedPipe.h"
#include "tests/support/RepeatingThread.h"

#include <gtest/gtest.h>

#include <string>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace meridian;
using namespace vesper::test;

namespace
{
/** A 16-bit WAV whose every sample of channel c at frame i is (value + c) / 1000. */
void writeLoop (const juce::File& file, int frames, double rate, int channels, float value)
{
    file.getParentDirectory().createDirectory();
    // A JUCE file stream opens an existing file at its end, so without this a second write would
    // append to the old WAV.
    file.deleteFile();
    juce::AudioBuffer<float> samples (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            samples.setSample (c, i, (value + (float) c) / 1000.0f);
    juce::WavAudioFormat wav;
    // The writer takes over the released stream. Destroying it on return completes and closes the
    // file, so the caller can load it straight away.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (file.createOutputStream().release(), rate, (unsigned) channels, 16, {}, 0));
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE (writer, nullptr);
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (samples, 0, frames));
}

/** A loop whose sample i is i / 1000 (frame numbers, to read positions back). */
juce::AudioBuffer<float> ramp (int frames, int channels = 1)
{
    // The samples are bare numbers, not scaled to audio range: frame 3 holds 3 in channel 0 and
    // 103 in channel 1. They go straight into the player, so no file format clips them.
    juce::AudioBuffer<float> b (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            b.setSample (c, i, (float) (i + 100 * c));
    return b;
}

// Gives the one input and one output bus the same channel set. The callers do this before
// prepareToPlay(), so the processor is prepared for the layout it will run with.
void setLayout (AmpProcessor& p, const juce::AudioChannelSet& set)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    ASSERT_TRUE (p.setBusesLayout (layout));
}
} // namespace

TEST (DemoLoops, TablesNameTheLoopsOfEachKind)
{
    const auto& guitar = demoLoops (false);
    const auto& bass = demoLoops (true);
    // Titles and files are paired by index, so the sizes are asserted before single entries are
    // read.
    ASSERT_EQ (guitar.titles.size(), 9);
    ASSERT_EQ (guitar.files.size(), 9);
    ASSERT_EQ (bass.titles.size(), 5);
    ASSERT_EQ (bass.files.size(), 5);
    EXPECT_EQ (guitar.titles[6], "Rook's Hard Day");
    EXPECT_EQ (guitar.files[8], "fifth-dimension.wav");
    EXPECT_EQ (bass.titles[3], "Deep Space is My Home");
    EXPECT_EQ (bass.folder, "bass-clean");
    // An empty folder name means that the guitar files lie directly in the loops folder, while the
    // bass files have a subfolder.
    EXPECT_TRUE (guitar.folder.isEmpty());
}

TEST (DemoLoops, PlaysInPlaceOfTheInputWrappingAtTheLoopRate)
{
    DemoLoopPlayer player;
    player.prepare (48000.0);
    juce::AudioBuffer<float> view (2, 8);
    view.clear();
    EXPECT_FALSE (player.render (view, 2)) << "not playing";

    player.install (ramp (5), 24000.0);
    player.setPlaying (true);
    // The step per output frame is loop rate / output rate = 24000 / 48000 = 0.5, and the fraction
    // is dropped: positions 0, 0.5, 1, 1.5 read frames 0, 0, 1, 1. The count of 1 leaves channel 1
    // untouched.
    ASSERT_TRUE (player.render (view, 1));
    // Half speed, no interpolation; only the input channels are written.
    const float expected[] = { 0, 0, 1, 1, 2, 2, 3, 3 };
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (view.getSample (0, i), expected[i]) << i;
        EXPECT_EQ (view.getSample (1, i), 0.0f) << i;
    }
    EXPECT_DOUBLE_EQ (player.position(), 4.0);

    // Double speed wraps by the loop length; a mono loop feeds both channels.
    player.install (ramp (5), 96000.0);
    // Installing a loop rewinds but does not stop: the position was 4, yet output starts at frame
    // 0 without another setPlaying(). With a step of 2, position 6 wraps to 6 - 5 = 1.
    ASSERT_TRUE (player.render (view, 2));
    const float wrapped[] = { 0, 2, 4, 1, 3, 0, 2, 4 };
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (view.getSample (0, i), wrapped[i]) << i;
        EXPECT_EQ (view.getSample (1, i), wrapped[i]) << i;
    }

    // A rate far above the output rate keeps the position inside the loop.
    player.install (ramp (3), 48000.0 * 1e9);
    // Each step is 1e9 frames in a loop of 3, so taking the length off once per frame would leave
    // the position far outside.
    for (int block = 0; block < 100; ++block)
        ASSERT_TRUE (player.render (view, 1));
    EXPECT_GE (player.position(), 0.0);
    EXPECT_LT (player.position(), 3.0);

    // Stopping rewinds.
    player.install (ramp (50), 48000.0);
    player.render (view, 1);
    // Eight frames at step 1, short of the 50 where it would wrap.
    EXPECT_DOUBLE_EQ (player.position(), 8.0);
    player.setPlaying (false);
    // The rewind shows as soon as playing is switched off, with no render() in between.
    EXPECT_DOUBLE_EQ (player.position(), 0.0);
    EXPECT_FALSE (player.render (view, 1));
}

TEST (DemoLoops, LoadingPicksTheEntryAndKeepsTheOldLoopWhenAFileFails)
{
    TemporaryFolder folder;
    AmpProcessor p (vesperProduct());
    setLayout (p, juce::AudioChannelSet::mono());
    p.prepareToPlay (48000.0, 64);
    ASSERT_TRUE (p.setDemoLoopsFolder (folder.get().getFullPathName()));
    const auto& table = demoLoops (false);
    // The two files hold the constants 0.001 (first channel) and 0.009, so the first sample names
    // the loop whatever the resampling from 44.1 to 48 kHz does.
    writeLoop (folder.get().getChildFile (table.files[0]), 100, 44100.0, 2, 1.0f);
    writeLoop (folder.get().getChildFile (table.files[8]), 100, 44100.0, 1, 9.0f);

    // An empty string means success; otherwise the text is the reason for the failure.
    EXPECT_EQ (p.loadDemoLoop (0), "");
    EXPECT_EQ (p.getDemoLoopIndex(), 0);
    auto& player = p.getDemoPlayer();
    player.setPlaying (true);
    juce::AudioBuffer<float> view (1, 4);
    ASSERT_TRUE (player.render (view, 1));
    // A 16-bit step is about 0.00003, so this tolerance absorbs the rounding yet keeps 0.001 and
    // 0.009 apart.
    EXPECT_NEAR (view.getSample (0, 0), 0.001f, 1e-4f);

    EXPECT_EQ (p.loadDemoLoop (42), "") << "beyond the table: the last loop";
    EXPECT_EQ (p.getDemoLoopIndex(), 8);
    ASSERT_TRUE (player.render (view, 1));
    EXPECT_NEAR (view.getSample (0, 0), 0.009f, 1e-4f);

    // Missing, not audio, empty: the reason is given, the index moves, the loop stays.
    folder.get().getChildFile (table.files[2]).replaceWithText ("not a wave");
    // Zero frames give a readable WAV header with no samples behind it, which is a different
    // failure from a file that is not audio.
    writeLoop (folder.get().getChildFile (table.files[3]), 0, 44100.0, 1, 0.0f);
    // A header claiming 18,770 channels (the framework's reader misbehaves on such counts).
    {
        juce::MemoryBlock bytes;
        (void) folder.get().getChildFile (table.files[0]).loadFileAsData (bytes);
        auto* header = static_cast<std::uint8_t*> (bytes.getData());
        // The copy serves only to search for the chunk name; the change below goes into the bytes
        // themselves. The length is passed because a WAV contains zero bytes.
        const std::string image (static_cast<const char*> (bytes.getData()), bytes.getSize());
        const auto format = image.find ("fmt ");
        // Without this stop, a missing chunk would turn the offsets below into writes outside the
        // block.
        ASSERT_NE (format, std::string::npos);
        // The count follows the 4-byte name, 4-byte size and 2-byte format tag, hence offset 10.
        // It is stored low byte first: 0x52 + 0x49 * 256 = 82 + 18688 = 18770.
        header[format + 10] = 0x52, header[format + 11] = 0x49; // the format chunk's channel count
        (void) folder.get().getChildFile (table.files[4]).replaceWithData (bytes.getData(), bytes.getSize());
    }
    struct Case { int index; const char* says; };
    // Entry 1 was never written, which makes it the missing file.
    const Case cases[] = { { 1, "no such file" }, { 2, "not an audio file" }, { 3, "no audio" }, { 4, "18770 channels" } };
    for (const auto& c : cases)
    {
        const auto why = p.loadDemoLoop (c.index);
        EXPECT_TRUE (why.contains (c.says)) << c.index << ": " << why;
        EXPECT_TRUE (why.contains (table.files[c.index])) << why;
        EXPECT_EQ (p.getDemoLoopIndex(), c.index);
        ASSERT_TRUE (player.render (view, 1));
        // Still 0.009, the loop of entry 8, although the index now names the entry that failed.
        EXPECT_NEAR (view.getSample (0, 0), 0.009f, 1e-4f);
    }

    // The whole processor plays the loop instead of the silent input.
    p.parameterState().getParameter (ids::cabOn)->setValueNotifyingHost (0.0f);
    juce::AudioBuffer<float> block (1, 64);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    for (int i = 0; i < 20; ++i)
    {
        // processBlock() leaves its output in the same buffer, so without clearing, one block's
        // output would be the next one's input.
        block.clear();
        p.processBlock (block, midi);
        peak = std::max (peak, block.getMagnitude (0, 0, 64));
    }
    EXPECT_GT (peak, 0.0f);
}

TEST (DemoLoops, APipeADeviceOrAGiantInPlaceOfALoopIsRefusedUnopened)
{
    // std::function lets the table hold plain functions and lambdas alike; each one puts its
    // obstacle at the path it is given.
    const struct
    {
        const char* name;
        std::function<bool (const juce::File&)> make;
        const char* says;
    } cases[] = {
        { "a named pipe", NamedPipe::make, "not a regular file" },
        { "a link to /dev/zero", [] (const juce::File& f) { return DamagedFiles::linkTo (f, "/dev/zero"); }, "not a regular file" },
        { "a link to /dev/urandom", [] (const juce::File& f) { return DamagedFiles::linkTo (f, "/dev/urandom"); }, "not a regular file" },
        { "a sparse giant", [] (const juce::File& f) { return DamagedFiles::sparse (f, DemoLoopPlayer::maxFileBytes + 1); }, "too large" },
        { "a folder", [] (const juce::File& f) { return f.createDirectory().wasOk(); }, "no such file" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryFolder folder;
        DemoLoopPlayer player;
        // Installed first, so that hasLoop() at the end shows that the refusal left the player's
        // loop alone.
        player.install (ramp (8), 48000.0);
        const auto file = folder.get().getChildFile ("loop.wav");
        ASSERT_TRUE (c.make (file));
        juce::String why;
        // Opening a named pipe for reading waits until something opens it for writing, so a load
        // that tried would hang; the call must therefore also be seen to return.
        EXPECT_TRUE (NamedPipe::finishesUnblocked (file, [&] { why = player.load (file, 48000.0); }));
        EXPECT_TRUE (why.contains (c.says)) << why;
        EXPECT_TRUE (player.hasLoop()) << "the loop before stays";
    }
}

// The folder is a setting of the product: unset it is the Factory folder's loops, a set one
// reaches the next processor, and a folder relative to the home folder is looked for there.
TEST (DemoLoops, TheFolderIsASettingOfTheProduct)
{
    const auto& store = quillmark::appkit::SettingsStore::forProductKey (vesperProduct().keyText());
    // An earlier test may have left a folder in this store, and the first check below needs it
    // unset.
    ASSERT_TRUE (store.update ([] (juce::DynamicObject& o) { o.removeProperty (demoKeys::demo_loops_folder); }));
    {
        // This processor is gone before the second one is made, so the folder can reach that one
        // only through the store.
        AmpProcessor p (vesperProduct());
        EXPECT_EQ (p.demoLoopsFolder(), factoryFolder (vesperProduct().keyText()).getChildFile ("Demo Loops").getFullPathName());
        ASSERT_TRUE (p.setDemoLoopsFolder ("Loops Here"));
    }
    // The name is stored as it was typed; it is joined to the home folder only when a loop is
    // looked for.
    EXPECT_EQ (store.get (demoKeys::demo_loops_folder, {}).toString(), "Loops Here");

    AmpProcessor q (vesperProduct());
    q.prepareToPlay (48000.0, 64);
    EXPECT_EQ (q.demoLoopsFolder(), "Loops Here");
    const auto loop = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Loops Here").getChildFile (demoLoops (false).files[2]);
    writeLoop (loop, 100, 48000.0, 1, 3.0f);
    EXPECT_EQ (q.loadDemoLoop (2), "");
    (void) loop.getParentDirectory().deleteRecursively();
    // Leaves the setting unset again, so that later tests do not look in the folder just deleted.
    ASSERT_TRUE (store.update ([] (juce::DynamicObject& o) { o.removeProperty (demoKeys::demo_loops_folder); }));
}

// A first start, with no folder chosen, plays the loops the Factory folder holds.
TEST (DemoLoops, UnsetTheFolderIsTheFactoryFoldersLoops)
{
    const auto& store = quillmark::appkit::SettingsStore::forProductKey (vesperProduct().keyText());
    ASSERT_TRUE (store.update ([] (juce::DynamicObject& o) { o.removeProperty (demoKeys::demo_loops_folder); }));
    TemporaryFolder factory;
    EnvironmentScope environment;
    // Set before the processor is made, so that it finds this folder and not an installed one.
    environment.set ("VESPER_FACTORY_DIR", factory.get().getFullPathName());
    const auto& table = demoLoops (false);
    writeLoop (factory.get().getChildFile ("Demo Loops").getChildFile (table.files[8]), 100, 48000.0, 1, 3.0f);

    AmpProcessor p (vesperProduct());
    p.prepareToPlay (48000.0, 64);
    // Only the last entry has a file, so success shows both that 99 was limited to 8 and that the
    // Factory folder was searched.
    EXPECT_EQ (p.loadDemoLoop (99), "");
    EXPECT_EQ (p.getDemoLoopIndex(), 8);
    EXPECT_TRUE (p.getDemoPlayer().hasLoop());
}

TEST (DemoLoops, ABassEditionReadsItsOwnFolder)
{
    TemporaryFolder folder;
    Product bass = vesperProduct();
    bass.kind = EditionKind::bass;
    AmpProcessor p (bass);
    ASSERT_TRUE (p.setDemoLoopsFolder (folder.get().getFullPathName()));
    // The path includes the bass table's subfolder, which writeLoop() creates. The file is the
    // last of five, so index 9 ends at 4.
    writeLoop (folder.get().getChildFile ("bass-clean/i-am-projection.wav"), 10, 48000.0, 1, 1.0f);
    EXPECT_EQ (p.loadDemoLoop (9), "");
    EXPECT_EQ (p.getDemoLoopIndex(), 4);
    EXPECT_TRUE (p.getDemoPlayer().hasLoop());
}

TEST (DemoLoopsConcurrency, SwitchingLoopsWhileAudioRunsNeverAllocatesOnTheAudioThread)
{
    TemporaryFolder folder;
    AmpProcessor p (vesperProduct());
    setLayout (p, juce::AudioChannelSet::mono());
    p.prepareToPlay (48000.0, 64);
    ASSERT_TRUE (p.setDemoLoopsFolder (folder.get().getFullPathName()));
    const auto& table = demoLoops (false);
    // Lengths of 2000, 2700 and 3400 frames, rates from 44.1 to 46.1 kHz and one or two channels:
    // each switch changes the buffer size and the step.
    for (int i = 0; i < 3; ++i)
        writeLoop (folder.get().getChildFile (table.files[i]), 2000 + 700 * i, 44100.0 + 1000.0 * i, 1 + i % 2, (float) i);

    std::atomic<std::int64_t> heapCalls { 0 };
    std::atomic<int> blocks { 0 };
    // Made outside the thread so that their own memory is not counted; while the thread runs, only
    // its callback uses them.
    juce::AudioBuffer<float> buffer (1, 64);
    juce::MidiBuffer midi;
    {
        RepeatingThread audio ([&]
                               {
                                   buffer.clear();
                                   // Counting starts after the clear and covers processBlock()
                                   // alone. Frees count too, since releasing a replaced loop on
                                   // this thread would also be a heap call.
                                   ScopedAllocationCheck check;
                                   p.processBlock (buffer, midi);
                                   heapCalls.fetch_add (check.allocations() + check.frees());
                                   blocks.fetch_add (1);
                               },
                               std::chrono::microseconds (200));
        auto& player = p.getDemoPlayer();
        for (int i = 0; i < 60; ++i)
        {
            // Starts playing at i = 0, 14, 28 and so on and stops at 7, 21, 35, so loops are
            // switched in both states.
            if (i % 7 == 0)
                player.setPlaying (i % 14 == 0);
            const auto why = p.loadDemoLoop (i % 4); // entry 3 is missing
            EXPECT_EQ (why.isEmpty(), i % 4 != 3) << why;
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }
        player.setPlaying (true);
        // Waits for blocks and not for a fixed time, so at least 20 are rendered with playing on
        // after the last switch, however slow the machine.
        const int before = blocks.load();
        while (blocks.load() < before + 20)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        // The thread must end before the totals are read and before the buffers it refers to go
        // away.
        audio.stop();
    }
    EXPECT_EQ (heapCalls.load(), 0);
    // The last pass is i = 59, and 59 % 4 = 3: the missing entry moves the index, while the loop
    // loaded at i = 58 stays.
    EXPECT_EQ (p.getDemoLoopIndex(), 3);
    EXPECT_TRUE (p.getDemoPlayer().hasLoop());
}
