/*
 * Drives an AmpProcessor over captured-device packages in a temporary home and checks what is
 * selected, loaded, heard, saved and logged. A test writes a parameter; applySettings(), called
 * directly or reached through dispatched messages, carries the choice into the captured block, a
 * background job builds the model, and a later block plays it from slot A. Loading therefore needs
 * audio, messages and real time to advance together, which settle() and the polling loops arrange.
 * The packages must be on disk before the processor is built, so each DevicesHome is declared
 * ahead of its MonoProcessor and outlives it. The last two tests split the roles over real
 * threads, while the gain-step test calls the settings functions without a processor.
 */
#include "processor/AmpProcessor.h"
#include "processor/captures/CaptureSettings.h"
#include "resources/UserFolders.h"

#include "capture/block/CapturedBlock.h"
#include "capture/nam/ModelLoader.h"
#include "capture/stage/NamStage.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/BlockDevices.h"
#include "tests/support/Fixtures.h"
#include "tests/support/NamkitModels.h"
#include "tests/support/ProblemLogLines.h"
#include "tests/support/RepeatingThread.h"
#include "tests/support/TemporaryHome.h"
#include "resources/ParameterIds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

using namespace meridian;
using namespace vesper::test;

namespace
{
// Serves as the prepared block size, the step in which run() feeds audio and the number of samples
// read back from the monitor rings, so these stay in step with each other.
constexpr int block = 64;

/** The test packages in the product's own "Devices" folder, where the processor scans, in a
    home of the test's own. */
struct DevicesHome
{
    // Declared before `folder` because members are built in this order: the temporary home has to
    // be in place when userFolder() works out the path below. Destruction runs the other way, so
    // the packages go before the home.
    TemporaryHome home;
    BlockDevicesFolder folder { userFolder (vesperProduct().keyText()).getChildFile ("Devices") };
};

// Takes the value in the parameter's own units and normalises it for the host-style call. A failed
// ASSERT_NE leaves only this helper; the calling test carries on with the failure recorded.
void setParameter (AmpProcessor& p, const juce::String& id, float realValue)
{
    auto* parameter = p.parameterState().getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
}

// Reads the current value back in the parameter's own units, not as 0 to 1. The id must be a
// registered one, since the pointer is used directly.
float raw (AmpProcessor& p, const char* id) { return p.parameterState().getRawParameterValue (id)->load(); }

/** A mono processor at 48 kHz with its cabinet off, driven by the test thread as message and
    audio thread in turn. */
struct MonoProcessor
{
    // `p` is declared further down but is already built when this body runs. The mono layout and
    // the cabinet switch are set before prepareToPlay(), so the processor is prepared for the
    // configuration the tests use.
    MonoProcessor()
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::mono());
        layout.outputBuses.add (juce::AudioChannelSet::mono());
        // A fatal ASSERT cannot be used in a constructor, so a refused layout is recorded and
        // construction continues.
        EXPECT_TRUE (p.setBusesLayout (layout));
        setParameter (p, ids::cabOn, 0.0f);
        p.prepareToPlay (48000.0, block);
    }

    // Looks the index up by name because it depends on which packages the scan found. This only
    // writes the parameter: applySettings() or dispatched messages must follow before
    // `selectedName` can be relied on.
    void select (const char* device)
    {
        const int index = p.getCapturedBlock().findDeviceIndex (device);
        ASSERT_GE (index, 0) << device;
        setParameter (p, ids::preampDevice, (float) index);
    }

    /** Audio in blocks; after each block whatever messages wait (the timer among them). */
    std::vector<float> run (std::vector<float> audio)
    {
        juce::AudioBuffer<float> buffer (1, block);
        for (size_t start = 0; start < audio.size(); start += block)
        {
            // The last block may be shorter: 100 samples run as 64 and then 36.
            const int n = (int) std::min<size_t> (block, audio.size() - start);
            // The final `true` avoids reallocation, so a short last block reuses the existing
            // storage. Old content need not be kept or cleared because the next line overwrites
            // all n samples.
            buffer.setSize (1, n, false, false, true);
            buffer.copyFrom (0, 0, audio.data() + start, n);
            p.processBlock (buffer, midi);
            // The output replaces the input in the same vector, which is the by-value copy, so the
            // caller's audio is untouched.
            std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + n, audio.data() + start);
            // Job results and timer work are handled here, between blocks, so they never overlap
            // processBlock() while one thread plays both roles.
            dispatchPendingMessages();
        }
        return audio;
    }

    /** Runs silence until slot A plays `capture` for the current choice, then 0.5 s more.
        Bounded by wall time: the timer that starts the load ticks in real time. */
    bool settle (const std::string& capture)
    {
        auto& c = p.getCapturedBlock();
        const auto end = juce::Time::getMillisecondCounter() + 30000u;
        while (juce::Time::getMillisecondCounter() < end)
        {
            // The capture's name must match and the player must hold a model in slot A; a name
            // alone does not end the wait. The silence that follows, 375 blocks, lets the switch
            // to the new capture finish before a test measures anything.
            if (c.slotCapture[0] == capture && c.player.slots().model[0] != 0)
            {
                (void) run (std::vector<float> (24000, 0.0f));
                return true;
            }
            (void) run (std::vector<float> (block, 0.0f));
            (void) pumpMessagesUntil ([&] { return ! c.rig.jobOutstanding; }, 5000);
            // Gives the real-time timer and the loading thread a chance to run instead of spinning
            // through silent blocks when no job is outstanding.
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
        return false;
    }

    // Must be built while the DevicesHome exists, with extra packages already written, because the
    // devices come from the folder scan.
    AmpProcessor p { vesperProduct() };
    juce::MidiBuffer midi;
};

// Sums in double so long signals lose little precision. An empty range gives 0 rather than a
// division by zero.
double rms (const float* x, size_t n)
{
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
        sum += (double) x[i] * x[i];
    return n > 0 ? std::sqrt (sum / (double) n) : 0.0;
}

/** The last `count` samples of an amp-stage monitor ring, oldest first. */
std::vector<float> ringTail (const std::array<std::atomic<float>, dsp::AmpStage::monitorRingSize>& ring, int writeIndex, int count)
{
    std::vector<float> out ((size_t) count);
    // `writeIndex` is the slot after the newest sample. Adding the ring size once keeps the
    // dividend non-negative, provided `count` is no larger than the ring: with ring size R, index
    // 10 and count 64, reading starts at R - 54, wraps, and ends at 9.
    for (int i = 0; i < count; ++i)
        out[(size_t) i] = ring[(size_t) ((writeIndex - count + i + dsp::AmpStage::monitorRingSize) % dsp::AmpStage::monitorRingSize)].load();
    return out;
}
} // namespace

// Compares the processor with the bare model: what the amp stage fed the capture is recorded,
// rendered again through a directly loaded model, and held against what the capture returned.
// Using the recorded input keeps the stages before the capture out of the comparison.
TEST (ProcessorCaptures, ChosenDeviceLoadsOnThePoolAndPlaysAsTheModelKit)
{
    VESPER_REQUIRE_FIXTURE (mesa, "real/nam/Mesa Mk3 HiGain.nam");
    DevicesHome home;
    VESPER_REQUIRE_DEVICES (home.folder);
    MonoProcessor rig;
    auto& p = rig.p;
    auto& c = p.getCapturedBlock();
    ASSERT_GE (c.findDeviceIndex ("Sweep"), 0); // the scan of the product's folder found the packages
    // The reference further down is the bare model's output, so a level applied by the player
    // would show up as a difference. It is switched off before the device is chosen.
    c.player.applyModelLevel = false;
    setParameter (p, ids::preampGain, 5.0f);

    rig.select ("Mesa");
    ASSERT_TRUE (rig.settle ("Mesa Mk3 HiGain.nam"));
    EXPECT_EQ (c.selectedName, "Mesa");
    // Only a lower bound, since the processor's total may hold latency from other stages as well.
    EXPECT_EQ (p.getLatencySamples() >= c.latencySamples(), true);

    // The capture's input and output, block by block, from the amp stage's monitor rings.
    const auto input = pluckedSignal (24000);
    const auto& amp = p.ampStage();
    std::vector<float> fed, played, output;
    // 24000 samples are exactly 375 blocks, so `start + block` never passes the end, and each ring
    // read takes just the samples of the block that has just run. Reading after every block also
    // keeps old samples from being overwritten first.
    for (size_t start = 0; start < input.size(); start += block)
    {
        const auto out = rig.run (std::vector<float> (input.begin() + (long) start, input.begin() + (long) start + block));
        output.insert (output.end(), out.begin(), out.end());
        const auto in = ringTail (amp.monitorIn, amp.monitorIndex, block);
        const auto wet = ringTail (amp.monitorOut, amp.monitorIndex, block);
        fed.insert (fed.end(), in.begin(), in.end());
        played.insert (played.end(), wet.begin(), wet.end());
    }
    // Guards the comparison: with silence going in, two silent outputs would agree and prove
    // nothing.
    EXPECT_GT (rms (fed.data(), fed.size()), 0.01);

    auto model = quillmark::nam::loadCaptureText (readText (mesa));
    // Same rate and block size as the processor. The second of silence that follows settles the
    // model's internal state, as the silence in settle() did for the one being played.
    model->Reset (48000.0, block);
    (void) renderMono (*model, std::vector<float> (48000, 0.0f), block);
    const auto expected = renderMono (*model, fed, block);
    const auto diff = difference (played, expected);
    // The bound is relative for loud signals and absolute for quiet ones: an expected RMS of 0.05
    // gives 1e-4, one of 0.3 gives 3e-4.
    EXPECT_LT (diff.maximum, 1e-4 * std::max (1.0, rms (expected.data(), expected.size()) * 10.0));
    EXPECT_GT (difference (played, fed).rms, 0.01); // shaped, not passed
    // The rings show only the capture. This checks that sound also leaves the processor, over the
    // last 43 ms or so.
    constexpr size_t tail = 2048;
    EXPECT_GT (rms (output.data() + output.size() - tail, tail), 1e-3);
}

TEST (ProcessorCaptures, AnInstalledLoadUpdatesTheReportedLatency)
{
    DevicesHome home;
    VESPER_REQUIRE_DEVICES (home.folder);
    MonoProcessor rig;
    auto& p = rig.p;
    auto& c = p.getCapturedBlock();
    // Prepares a second time, replacing the 48 kHz set by the constructor. The baseline is read
    // after this, so only the installed capture can account for the change in latency.
    p.prepareToPlay (44100.0, block); // the 48 kHz captures are resampled, which costs latency
    const int before = p.getLatencySamples();
    rig.select ("Standard");
    ASSERT_TRUE (rig.settle ("standard.nam"));
    // Without a latency above zero the next comparison could pass as 0 == 0.
    ASSERT_GT (c.latencySamples(), 0);
    EXPECT_EQ (p.getLatencySamples() - before, c.latencySamples()); // the capture latency reaches the host
}

TEST (ProcessorCaptures, GainStepsOverCapturedValuesAndBoostsBeyondThem)
{
    using namespace captureSettings;
    const std::vector<double> captured { 2.0, 4.0, 6.0, 8.0 };
    // 5 is equally far from 4 and 6. Past the last value the result stays at 8, and an empty list
    // returns the asked value unchanged.
    EXPECT_EQ (nearestCaptured (captured, 5.0), 4.0); // a tie goes to the earlier value
    EXPECT_EQ (nearestCaptured (captured, 10.0), 8.0);
    EXPECT_EQ (nearestCaptured ({}, 3.5), 3.5);

    // f is the fractional index of x among the values and K = f + 2 the index after the boost,
    // with n values in the list. For x = 3, halfway between 2 and 4, f is 0.5 and K is 2.5, which
    // lies halfway between 6 and 8 and gives 7. When K runs past n - 1 the value stops at the last
    // one and the rest becomes level in dB.
    const struct
    {
        std::vector<double> values;
        double x, value, extraDb;
    } steps[] = {
        { captured, 4.0, 8.0, 0.0 },     // gain 5, nearest 4: f = 1, K = 3 = n - 1
        { captured, 8.0, 8.0, 6.0 },     // gain 10: f = 3, K = 5, two steps beyond
        { captured, 2.0, 6.0, 0.0 },     // two steps up inside the range
        { captured, 3.0, 7.0, 0.0 },     // between captured values
        { captured, 0.0, 4.0, 0.0 },     // below the first value: f = -1, K = 1
        { {}, 3.0, 3.0, 6.0 },           // nothing captured: 6 dB
        { { 5.0 }, 3.0, 5.0, 6.0 },      // one value
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.x);
        const auto stepped = boostedTwoSteps (s.values, s.x);
        EXPECT_DOUBLE_EQ (stepped.value, s.value);
        EXPECT_DOUBLE_EQ (stepped.extraDb, s.extraDb);
    }

    // The three points lie on 10^((gain - 5) / 5): 20 dB down at 0, unity at 5 and 20 dB up at 10.
    EXPECT_NEAR (plainGainFactor (0.0f), 0.1f, 1e-6f);
    EXPECT_NEAR (plainGainFactor (5.0f), 1.0f, 1e-6f);
    EXPECT_NEAR (plainGainFactor (10.0f), 10.0f, 1e-5f);

    // The knob value is multiplied by the highest index: 0.625 * 4 = 2.5 and 0.875 * 4 = 3.5. Both
    // are exact in binary, so they are true ties; rounding halves upwards would give 3 for the
    // first.
    EXPECT_EQ (namedPosition (5, 0.625f), 2); // 2.5 rounds to even
    EXPECT_EQ (namedPosition (5, 0.875f), 4); // 3.5 rounds to even
    // 1.5 * 4 = 6 is held at the last index, and a single position can only give 0.
    EXPECT_EQ (namedPosition (5, 1.5f), 4);
    EXPECT_EQ (namedPosition (1, 0.7f), 0);

    // Names are compared without regard to case or surrounding spaces, and the first match wins.
    // -1 stands for no boost selector.
    EXPECT_EQ (boostSelector ({ " Boost ", "boost" }), 0);
    EXPECT_EQ (boostSelector ({ "channel", "BOOST" }), 1);
    EXPECT_EQ (boostSelector ({ "channel" }), -1);
    EXPECT_EQ (boostSelector ({}), -1);
}

TEST (ProcessorCaptures, SettingsReachTheGainControlOrThePlainGain)
{
    DevicesHome home;
    VESPER_REQUIRE_DEVICES (home.folder);
    MonoProcessor rig;
    auto& p = rig.p;
    auto& c = p.getCapturedBlock();
    // The snapping expected below, gain 4 landing on the captured 5, is checked with this
    // parameter at 0.
    setParameter (p, ids::preampSmooth, 0.0f);

    // "Sweep" has a gain control captured at 0, 5 and 10 (scale 10).
    rig.select ("Sweep");
    setParameter (p, ids::preampBoost, 0.0f);
    setParameter (p, ids::preampGain, 4.0f);
    // Called directly so the selection and settings are in place on the next line, without waiting
    // for the timer or for a capture to load.
    p.applySettings();
    EXPECT_EQ (c.selectedName, "Sweep");
    EXPECT_EQ (c.player.gainControl, "gain");
    EXPECT_DOUBLE_EQ (c.player.gainValue, 5.0); // 4 steps to the nearest captured value
    EXPECT_FLOAT_EQ (p.plainGainFactor(), 1.0f);
    EXPECT_FLOAT_EQ (p.extraBoostDb(), 0.0f);

    setParameter (p, ids::preampGain, 10.0f);
    setParameter (p, ids::preampBoost, 1.0f);
    p.applySettings();
    EXPECT_DOUBLE_EQ (c.player.gainValue, 10.0);
    EXPECT_FLOAT_EQ (p.extraBoostDb(), 6.0f); // f = 2, K = 4: two steps past the last value
    // 10^(6/20) = 1.99526, so the 6 dB that the captured range could not supply are applied ahead
    // of the capture.
    EXPECT_NEAR (p.ampStage().inputGain.load(), 1.9952623f, 1e-5f);
    EXPECT_EQ (p.boostSelectorIndex(), -1);

    // "Standard" has none: the gain becomes a plain level, the boost 6 dB.
    rig.select ("Standard");
    // The boost is still on from the step above, which is why 6 dB is expected at each gain until
    // it is switched off after the loop. The tolerance scales with the factor, so 0.1 and 10 are
    // held to the same relative precision.
    for (const auto& [gain, factor] : { std::pair { 0.0f, 0.1f }, { 5.0f, 1.0f }, { 10.0f, 10.0f } })
    {
        setParameter (p, ids::preampGain, gain);
        p.applySettings();
        EXPECT_NEAR (p.plainGainFactor(), factor, factor * 1e-5f) << gain;
        EXPECT_FLOAT_EQ (p.extraBoostDb(), 6.0f);
    }
    setParameter (p, ids::preampBoost, 0.0f);
    p.applySettings();
    EXPECT_FLOAT_EQ (p.extraBoostDb(), 0.0f);
}

TEST (ProcessorCaptures, SelectorsAndKnobsReachTheRigAndKnobsAreNamed)
{
    DevicesHome home;
    VESPER_REQUIRE_DEVICES (home.folder);
    const auto capture = [] { const auto text = delayCaptureText (0, 1.0f); return juce::MemoryBlock (text.data(), text.size()); };
    // Written before the processor exists so that its scan finds the package. The four entries
    // cover each combination of the two selectors and share one capture file, because only the
    // chosen settings matter here. The voice tone has five positions, so its knob spans indices 0
    // to 4.
    writePackageFolder (home.folder.devices, "Knobs",
                        R"({"format": "meridianrig", "rig_id": "knobs", "chain": [{"kind": "nam",
                            "controls": [{"name": "channel", "role": "channel", "values": ["clean", "lead"]},
                                         {"name": "boost", "role": "boost", "values": ["off", "on"]}],
                            "tone": [{"name": "voice", "reference": "p0", "grid": {"points": 2},
                                      "positions": [{"value": "p0", "db": [0, 0]}, {"value": "p1", "db": [0, 0]},
                                                    {"value": "p2", "db": [0, 0]}, {"value": "p3", "db": [0, 0]},
                                                    {"value": "p4", "db": [0, 0]}]}],
                            "files": [{"file": "a.nam", "settings": {"channel": "clean", "boost": "off"}},
                                      {"file": "a.nam", "settings": {"channel": "lead", "boost": "off"}},
                                      {"file": "a.nam", "settings": {"channel": "clean", "boost": "on"}},
                                      {"file": "a.nam", "settings": {"channel": "lead", "boost": "on"}}]}]})",
                        { { "a.nam", capture() } });
    // Deletes the package on every way out of the test, including an early return from a failed
    // ASSERT. Declared after `home` and before `rig`, it runs once the processor is gone and while
    // the home still exists.
    struct Remove
    {
        juce::File folder;
        ~Remove() { folder.deleteRecursively(); }
    } remove { home.folder.devices.getChildFile ("Knobs") };

    MonoProcessor rig;
    auto& p = rig.p;
    auto& c = p.getCapturedBlock();
    setParameter (p, ids::preampEqMode, 0.0f);
    setParameter (p, ids::preampBoost, 1.0f);
    rig.select ("Knobs");
    p.applySettings();
    ASSERT_EQ (c.selectedName, "Knobs");
    EXPECT_EQ (p.boostSelectorIndex(), 1); // the device's own boost: no boost of the processor's
    EXPECT_FLOAT_EQ (p.extraBoostDb(), 0.0f);

    // With two values each, 1 picks the second: "lead" for the channel and "on" for the boost.
    setParameter (p, ids::preampSelectors[0], 1.0f);
    setParameter (p, ids::preampSelectors[1], 1.0f);
    p.applySettings();
    EXPECT_EQ (c.player.captureSettings.at ("channel"), "lead");
    EXPECT_EQ (c.player.captureSettings.at ("boost"), "on");

    // The ties seen in namedPosition() again, now through the processor: 2.5 becomes p2 and 3.5
    // becomes p4.
    for (const auto& [value, position] : { std::pair { 0.625f, "p2" }, { 0.875f, "p4" }, { 0.0f, "p0" } })
    {
        setParameter (p, ids::preampKnobs[0], value);
        p.applySettings();
        EXPECT_EQ (c.player.toneSettings.at ("voice"), position) << value;
        p.getPreampChoices().trackPreampChoices();
        EXPECT_EQ (p.parameterState().state.getProperty ("preamp_meas1_pos").toString(), position) << value;
    }
}

TEST (ProcessorCaptures, SavedStateNamesTheDeviceAndFindsItWhereverItMoved)
{
    juce::MemoryBlock saved;
    int standardBefore = -1;
    {
        // The inner scope ends the first processor and its home before the second pair is built.
        // Only the saved bytes and the old index pass on.
        DevicesHome home;
        VESPER_REQUIRE_DEVICES (home.folder);
        MonoProcessor rig;
        rig.select ("Standard");
        standardBefore = rig.p.getCapturedBlock().findDeviceIndex ("Standard");
        // No applySettings() or message dispatch comes between the choice and the save, so saving
        // must produce the right name by itself.
        rig.p.getStateInformation (saved);
        EXPECT_EQ (rig.p.parameterState().state.getProperty ("preamp_device_dev").toString(), "Standard");
    }

    // The library lost a device listed before "Standard": its index moved.
    DevicesHome home;
    VESPER_REQUIRE_DEVICES (home.folder);
    home.folder.devices.getChildFile ("Broken").deleteRecursively();
    MonoProcessor rig;
    auto& p = rig.p;
    const int standardNow = p.getCapturedBlock().findDeviceIndex ("Standard");
    ASSERT_GE (standardNow, 0);
    // Checks the premise: if the index had not moved, restoring by index alone would pass too.
    ASSERT_NE (standardNow, standardBefore);

    p.setStateInformation (saved.getData(), (int) saved.getSize());
    // The restore completes through messages, so the test waits first for it to finish and then
    // for the device to be selected.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! p.isRestorePending(); }, 5000));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return p.getCapturedBlock().selectedName == "Standard"; }, 5000));
    EXPECT_EQ (juce::roundToInt (raw (p, ids::preampDevice)), standardNow);
    EXPECT_EQ (p.parameterState().state.getProperty ("preamp_device_dev").toString(), "Standard");

    // A state naming a device this library lacks keeps the index, plays nothing and keeps the name.
    auto tree = p.parameterState().copyState();
    // The copied state still holds the index of an existing device, so only the name tells that
    // the wanted one is absent.
    tree.setProperty ("preamp_device_dev", "Gone", nullptr);
    juce::MemoryBlock gone;
    juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), gone);
    p.setStateInformation (gone.getData(), (int) gone.getSize());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! p.isRestorePending(); }, 5000));
    p.applySettings();
    auto& c = p.getCapturedBlock();
    EXPECT_EQ (c.missingDevice, "Gone");
    // The name outranks the index: the device at that index must not be played in place of "Gone".
    EXPECT_EQ (c.pack, nullptr);
    EXPECT_FALSE (c.player.rigLoaded);
    EXPECT_EQ (juce::roundToInt (raw (p, ids::preampDevice)), standardNow);
    juce::MemoryBlock again;
    // Saving again must not replace the wanted name with that of the device at the kept index.
    p.getStateInformation (again);
    EXPECT_EQ (p.parameterState().state.getProperty ("preamp_device_dev").toString(), "Gone");
}

namespace
{
/** Runs the processor's audio on its own thread, 64-sample mono blocks at about three times real
    time, counting heap calls and keeping the last block's RMS. */
class AudioThread
{
public:
    explicit AudioThread (AmpProcessor& p) : processor (p) {}

    void stop() { thread.stop(); }

    // Written by the audio thread and read by the test thread, hence atomic.
    std::atomic<std::int64_t> heapCalls { 0 };
    std::atomic<float> lastRms { 0.0f };

private:
    void playBlock()
    {
        for (int i = 0; i < block; ++i)
            buffer.setSample (0, i, sine.next());
        {
            // The scope covers processBlock() alone, so filling the buffer and computing the RMS
            // do not count. Frees count as well as allocations, which catches an old model being
            // released on the audio thread.
            ScopedAllocationCheck check;
            processor.processBlock (buffer, midi);
            heapCalls.fetch_add (check.allocations() + check.frees());
        }
        lastRms.store ((float) rms (buffer.getReadPointer (0), block));
    }

    AmpProcessor& processor;
    juce::AudioBuffer<float> buffer { 1, block };
    juce::MidiBuffer midi;
    SineWave sine { 0.3, 220.0, 48000.0 };
    // Declared last so that the buffer, the sine and the counters exist before the thread can use
    // them, and so that it is destroyed before they are. A 64-sample block lasts about 1333 µs at
    // 48 kHz, against the 400 µs interval here.
    RepeatingThread thread { [this] { playBlock(); }, std::chrono::microseconds (400) };
};
} // namespace

TEST (ProcessorCaptures, ADeviceBoostSelectorEngagesTheOutputBoostInPlaceOfAmpBoost)
{
    DevicesHome home;
    VESPER_REQUIRE_DEVICES (home.folder);
    const auto unity = [] { const auto text = delayCaptureText (0, 1.0f); return juce::MemoryBlock (text.data(), text.size()); };
    // Unity captures: "Boosted" has its boost as the first selector, "Second" as the second after
    // a channel selector, "Plain" has no selector.
    writePackageFolder (home.folder.devices, "Boosted",
                        R"({"format": "meridianrig", "rig_id": "boosted", "chain": [{"kind": "nam",
                            "controls": [{"name": "boost", "role": "boost", "values": ["off", "on"]}],
                            "files": [{"file": "a.nam", "settings": {"boost": "off"}},
                                      {"file": "a.nam", "settings": {"boost": "on"}}]}]})",
                        { { "a.nam", unity() } });
    writePackageFolder (home.folder.devices, "Second",
                        R"({"format": "meridianrig", "rig_id": "second", "chain": [{"kind": "nam",
                            "controls": [{"name": "channel", "role": "channel", "values": ["clean", "lead"]},
                                         {"name": "boost", "role": "boost", "values": ["off", "on"]}],
                            "files": [{"file": "a.nam", "settings": {"channel": "clean", "boost": "off"}},
                                      {"file": "a.nam", "settings": {"channel": "lead", "boost": "off"}},
                                      {"file": "a.nam", "settings": {"channel": "clean", "boost": "on"}},
                                      {"file": "a.nam", "settings": {"channel": "lead", "boost": "on"}}]}]})",
                        { { "a.nam", unity() } });
    writePackageFolder (home.folder.devices, "Plain", R"({"format": "meridianrig", "rig_id": "plain", "chain": [{"kind": "nam",
                            "files": [{"file": "a.nam", "settings": {}}]}]})",
                        { { "a.nam", unity() } });
    // Removes the three packages on every exit, after `rig` has been destroyed and before `home`
    // is.
    struct Remove
    {
        juce::File devices;
        ~Remove()
        {
            for (const char* name : { "Boosted", "Second", "Plain" })
                devices.getChildFile (name).deleteRecursively();
        }
    } remove { home.folder.devices };

    MonoProcessor rig;
    auto& p = rig.p;
    // With these off, the level follows the gain linearly, so a boost of 6 dB measures as 6 dB.
    for (const auto* id : { ids::limiterOn, ids::gateOn, ids::delayOn, ids::reverbOn })
        setParameter (p, id, 0.0f);
    // These packages have no gain control, so 5 means a plain factor of 1. The output boost's
    // amount is fixed here; the cases decide whether it engages.
    setParameter (p, ids::preampGain, 5.0f);
    setParameter (p, ids::outBoost, 6.0f);

    std::vector<float> tone (24000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.05f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (double) i / 48000.0);
    const auto levelDb = [&] (const char* device, float first, float second, float ampBoost)
    {
        rig.select (device);
        setParameter (p, ids::preampSelectors[0], first);
        setParameter (p, ids::preampSelectors[1], second);
        setParameter (p, ids::preampBoost, ampBoost);
        p.applySettings();
        // EXPECT rather than ASSERT, because this lambda returns a value and a fatal assertion
        // needs a void function.
        EXPECT_TRUE (rig.settle ("a.nam")) << device;
        EXPECT_EQ (p.getCapturedBlock().selectedName, device);
        const auto out = rig.run (tone);
        // 12000 samples hold exactly 110 periods of 440 Hz, so the RMS does not depend on phase,
        // and the first half of the output leaves room for settings to settle.
        constexpr size_t tail = 12000;
        return 20.0 * std::log10 (rms (out.data() + out.size() - tail, tail));
    };

    struct Case
    {
        const char* device;
        int boostSelector;
        float first, second, ampBoost;
        double gainDb; // over the same device with everything off
    };
    const Case cases[] {
        { "Boosted", 0, 1, 0, 0, 6.0 },  // the selector engages the output boost
        { "Boosted", 0, 0, 0, 1, 0.0 },  // Amp Boost does not
        { "Boosted", 0, 1, 0, 1, 6.0 },
        { "Boosted", 0, 0, 1, 0, 0.0 },  // nor a selector the device lacks
        { "Second", 1, 0, 1, 0, 6.0 },
        { "Second", 1, 1, 0, 0, 0.0 },   // the channel selector is not the boost
        { "Second", 1, 0, 0, 1, 0.0 },
        { "Plain", -1, 1, 1, 0, 0.0 },   // no selector to follow
        { "Plain", -1, 0, 0, 1, 12.0 },  // Amp Boost: 6 dB more into the capture and the output boost
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.device << " " << c.first << c.second << c.ampBoost);
        // Measured anew for each case on the same device, so any fixed level of the chain cancels
        // in the difference. It also selects the device, which boostSelectorIndex() on the next
        // line depends on.
        const double off = levelDb (c.device, 0.0f, 0.0f, 0.0f);
        ASSERT_EQ (p.boostSelectorIndex(), c.boostSelector);
        EXPECT_NEAR (levelDb (c.device, c.first, c.second, c.ampBoost) - off, c.gainDb, 0.05);
    }
}

TEST (ProcessorCaptures, AFreshStartPassesOverDevicesThatCannotPlayAndMarksThem)
{
    DevicesHome home;
    VESPER_REQUIRE_DEVICES (home.folder);
    MonoProcessor rig;
    auto& p = rig.p;
    auto& c = p.getCapturedBlock();
    const int broken = c.findDeviceIndex ("Broken"), missing = c.findDeviceIndex ("Missing");
    // Ensures that the fresh start really meets an unplayable device first; otherwise there would
    // be nothing to pass over.
    ASSERT_EQ (broken, 0); // the refused capture sorts first
    // Finds the lowest index among the playable devices, starting from the list size as an upper
    // bound.
    int playable = c.devices.size();
    for (const char* name : { "Mesa", "Standard", "Sweep" })
        playable = std::min (playable, c.findDeviceIndex (name));
    const auto playableName = c.devices.getReference (playable).displayName();

    ASSERT_TRUE (rig.settle (playableName == "Mesa" ? "Mesa Mk3 HiGain.nam" : playableName == "Standard" ? "standard.nam" : "low.nam"));
    EXPECT_EQ (c.selectedName, playableName);
    // The parameter itself moves on to the device that plays, so the host sees the same choice as
    // the one heard.
    EXPECT_EQ (juce::roundToInt (raw (p, ids::preampDevice)), playable);
    EXPECT_TRUE (c.isUnavailable (broken));
    EXPECT_FALSE (c.isUnavailable (playable));
    const auto out = rig.run (pluckedSignal (4800));
    EXPECT_GT (rms (out.data(), out.size()), 1e-3); // it plays, not silence

    // A device somebody chose stays chosen, even one that cannot play; it is marked.
    setParameter (p, ids::preampDevice, (float) missing);
    const auto end = juce::Time::getMillisecondCounter() + 10000u;
    // The mark appears only after a load has been tried, so the loop keeps settings, audio and
    // messages going until then, for at most ten seconds.
    while (! c.isUnavailable (missing) && juce::Time::getMillisecondCounter() < end)
    {
        p.applySettings();
        (void) rig.run (std::vector<float> (block, 0.0f));
        (void) pumpMessagesUntil ([&] { return ! c.rig.jobOutstanding; }, 2000);
    }
    // One more pass after the device is marked: this is where a wrong fallback to a playable
    // device would show.
    p.applySettings();
    EXPECT_TRUE (c.isUnavailable (missing));
    EXPECT_EQ (c.selectedName, "Missing");
    EXPECT_EQ (juce::roundToInt (raw (p, ids::preampDevice)), missing);
}

TEST (ProcessorCaptures, ARefusedCaptureIsLoggedOnceWithTheReadersWords)
{
    VESPER_REQUIRE_FIXTURE (notJson, "broken/nam_not_json.nam");
    DevicesHome home;
    VESPER_REQUIRE_DEVICES (home.folder);
    MonoProcessor rig;
    auto& p = rig.p;
    auto& c = p.getCapturedBlock();
    const auto key = p.getProduct().keyText();

    // What the capture builder says of the damaged capture, to find in the log.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (notJson.loadFileAsData (bytes));
    const auto* data = static_cast<const std::byte*> (bytes.getData());
    std::string builderSays;
    // Runs the same builder directly to get its message, so the expected log text follows the
    // reader's wording instead of repeating it here.
    EXPECT_EQ (quillmark::nam::NamStage::prepareModel (std::make_shared<const std::vector<std::byte>> (data, data + bytes.getSize()), 48000.0,
                                                       block, 0.0f, 1, quillmark::nam::NamStage::Warm::light, &builderSays),
               nullptr);
    // An empty message would weaken the check of the log line's ending to little more than a
    // colon.
    ASSERT_FALSE (builderSays.empty());

    struct Case
    {
        const char* device;
        juce::File file;
        juce::String reason;
    };
    const std::vector<Case> cases = {
        { "Missing", home.folder.devices.getChildFile ("Missing/absent.nam"), "file is missing" }, // chosen first: a fresh start stays
        { "Broken", home.folder.devices.getChildFile ("Broken/broken.nam"), juce::String (builderSays) },
    };
    // Chosen again and again, and polled in between: each refused file is one line.
    for (int round = 0; round < 3; ++round)
        for (const auto& item : cases)
        {
            const int index = c.findDeviceIndex (item.device);
            ASSERT_GE (index, 0);
            setParameter (p, ids::preampDevice, (float) index);
            const auto end = juce::Time::getMillisecondCounter() + 10000u;
            // Both conditions matter from the second round on: the device is already marked by
            // then, and without the name check the loop would end before the switch had happened.
            while (! (c.selectedName == item.device && c.isUnavailable (index)) && juce::Time::getMillisecondCounter() < end)
            {
                p.applySettings();
                (void) rig.run (std::vector<float> (block, 0.0f));
                (void) pumpMessagesUntil ([&] { return ! c.rig.jobOutstanding; }, 2000);
            }
            ASSERT_TRUE (c.isUnavailable (index)) << item.device;
            (void) rig.run (std::vector<float> (4800, 0.0f));
        }

    for (const auto& item : cases)
    {
        SCOPED_TRACE (item.device);
        const auto lines = refusalsOf (key, item.file);
        ASSERT_EQ (lines.size(), 1);
        EXPECT_TRUE (lines[0].endsWith (": " + item.reason)) << lines[0];
    }
    // Six choices in all must leave two lines, and no other problem may have been logged for this
    // product.
    EXPECT_EQ (problemLogLines (key).size(), (int) cases.size());
}

TEST (ProcessorCapturesConcurrency, SwitchingDevicesWhileAudioRunsEndsWithTheLastChoicePlaying)
{
    DevicesHome home;
    VESPER_REQUIRE_DEVICES (home.folder);
    MonoProcessor rig;
    auto& p = rig.p;
    auto& c = p.getCapturedBlock();
    const int sweep = c.findDeviceIndex ("Sweep");
    ASSERT_GE (sweep, 0);
    auto* device = p.parameterState().getParameter (ids::preampDevice);
    // "Sweep" has captures at 0, 5 and 10; gain 0 makes "low.nam" the one to wait for.
    setParameter (p, ids::preampGain, 0.0f); // the sweep's low capture

    // From here the audio thread owns processBlock(), so this thread only changes the parameter
    // and dispatches messages; run() and settle() would process audio on a second thread.
    AudioThread audio (p);
    // A fixed seed repeats the same choices in each run, although the thread timing still varies.
    std::mt19937 random (20261231);
    std::uniform_int_distribution<int> choice (0, c.devices.size() - 1);
    std::uniform_int_distribution<int> pauseMs (0, 12);
    for (int i = 0; i < 200; ++i)
    {
        // The last of the 200 choices is always "Sweep", which gives a known end state. The random
        // ones may hit devices that cannot play.
        device->setValueNotifyingHost (device->convertTo0to1 ((float) (i == 199 ? sweep : choice (random))));
        const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) pauseMs (random);
        // A do-while, so messages are dispatched at least once even when the pause is 0 ms.
        do
        {
            dispatchPendingMessages();
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        } while (juce::Time::getMillisecondCounter() < until);
    }

    const bool playing = pumpMessagesUntil ([&] { return c.selectedName == "Sweep" && c.slotCapture[0] == "low.nam"; }, 60000);
    (void) pumpMessagesUntil ([] { return false; }, 300); // the new capture plays a while
    // Stops the audio before the results are read, so the counters and the last RMS are final.
    audio.stop();
    EXPECT_TRUE (playing) << "selected \"" << c.selectedName << "\", slot A holds \"" << c.slotCapture[0] << "\"";
    EXPECT_GT (audio.lastRms.load(), 1e-3f);
    // Zero over the whole run: swapping captures in and out must leave building and releasing
    // models to other threads.
    EXPECT_EQ (audio.heapCalls.load(), 0);
    // Interrupts the loading jobs and waits for them, then handles messages they may have posted,
    // while the processor is still alive.
    p.getCapturePool().removeAllJobs (true, 60000);
    dispatchPendingMessages();
}

TEST (ProcessorCapturesConcurrency, PrepareOffTheMessageThreadPostsTheCaptureWork)
{
    DevicesHome home;
    VESPER_REQUIRE_DEVICES (home.folder);
    MonoProcessor rig;
    auto& p = rig.p;
    auto& c = p.getCapturedBlock();
    // Picks a device that is not selected yet, so the change can be observed.
    const juce::String other = c.selectedName == "Standard" ? "Sweep" : "Standard";
    rig.select (other.toRawUTF8());
    std::thread preparing ([&] { p.prepareToPlay (48000.0, block); });
    // Joined at once and with no messages dispatched since, so the next check is free of races:
    // the selection can only have changed if the preparing thread did it itself.
    preparing.join();
    EXPECT_NE (c.selectedName, other); // not selected on the preparing thread
    ASSERT_TRUE (pumpMessagesUntil ([&] { return c.selectedName == other; }, 5000));
}
