#include "capture/block/CapturedBlock.h"

#include "capture/nam/ModelLoader.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/BlockDevices.h"
#include "tests/support/Fixtures.h"
#include "tests/support/NamkitModels.h"

#include <gtest/gtest.h>

#include <thread>

#include <cmath>

using meridian::core::CapturedBlock;
using namespace vesper::test;

namespace
{
constexpr int block = 64;

double rms (const std::vector<float>& x, size_t from = 0)
{
    double sum = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        sum += (double) x[i] * x[i];
    return x.size() > from ? std::sqrt (sum / (double) (x.size() - from)) : 0.0;
}

/** A block on the test folder, prepared mono at 48 kHz, driven by the test thread as message and
    audio thread in turn. */
struct BlockRig
{
    BlockDevicesFolder folder;
    juce::ThreadPool pool { 1 };
    CapturedBlock capture;
    std::int64_t audioHeapCalls = 0;

    BlockRig()
    {
        capture.devices = folder.scan();
        capture.prepare (48000.0, block, 1);
    }
    ~BlockRig() { pool.removeAllJobs (true, 10000); }

    int indexOf (const char* name) const { return capture.findDeviceIndex (name); }

    /** Audio in blocks; after each block one timer tick and whatever messages are waiting. */
    std::vector<float> run (std::vector<float> audio)
    {
        for (size_t start = 0; start < audio.size(); start += block)
        {
            float* channel = audio.data() + start;
            {
                ScopedAllocationCheck check;
                capture.process (&channel, 1, (int) std::min<size_t> (block, audio.size() - start));
                audioHeapCalls += check.allocations() + check.frees();
            }
            tick();
        }
        return audio;
    }

    void tick()
    {
        capture.loadingStep (pool);
        capture.serveFit (pool);
        dispatchPendingMessages();
    }

    /** Runs silence block by block (waiting for a job that is out) until `done` holds; false after 10 s. */
    bool runUntil (const std::function<bool()>& done)
    {
        const auto end = juce::Time::getMillisecondCounter() + 10000u;
        while (! done() && juce::Time::getMillisecondCounter() < end)
        {
            (void) run (std::vector<float> (block, 0.0f));
            (void) pumpMessagesUntil ([&] { return ! capture.rig.jobOutstanding; }, 5000);
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
        return done();
    }

    /** Runs silence until slot A plays `name` for the current selection, then 0.5 s more. */
    bool settle (const std::string& name)
    {
        if (! runUntil ([&] { return capture.slotCapture[0] == name && capture.player.slots().model[0] != 0; }))
            return false;
        (void) run (std::vector<float> (24000, 0.0f));
        return true;
    }
};

/** The kit's own output of `file` after a second of silence. */
std::vector<float> kitAfterSilence (const juce::File& file, const std::vector<float>& input)
{
    auto model = quillmark::nam::loadCaptureText (readText (file));
    model->Reset (48000.0, block);
    (void) renderMono (*model, std::vector<float> (48000, 0.0f), block);
    return renderMono (*model, input, block);
}
} // namespace

TEST (CapturedBlock, SelectedDevicePlaysItsCaptureAsTheModelKit)
{
    VESPER_REQUIRE_FIXTURE (mesa, "real/nam/Mesa Mk3 HiGain.nam");
    VESPER_REQUIRE_FIXTURE (standard, "capture/wavenet_a1_standard.nam");
    BlockRig rig;
    VESPER_REQUIRE_DEVICES (rig.folder);
    rig.capture.player.applyModelLevel = false;

    const struct
    {
        const char* device;
        std::string capture;
        juce::File file;
    } cases[] = { { "Standard", "standard.nam", standard }, { "Mesa", "Mesa Mk3 HiGain.nam", mesa } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.device);
        rig.capture.select (rig.indexOf (c.device));
        EXPECT_EQ (rig.capture.selectedName, c.device);
        ASSERT_NE (rig.capture.pack, nullptr);
        ASSERT_TRUE (rig.capture.player.rigLoaded);
        ASSERT_TRUE (rig.settle (c.capture));
        EXPECT_NE (rig.capture.player.models[0].bytes, nullptr); // read once, then cached

        const auto input = pluckedSignal (24000);
        const auto played = rig.run (input);
        const auto expected = kitAfterSilence (c.file, input);
        const auto diff = difference (played, expected);
        EXPECT_LT (diff.maximum, 1e-4 * std::max (1.0, rms (expected) * 10.0));
        EXPECT_GT (rms (played), 1e-3);
    }
    EXPECT_EQ (rig.audioHeapCalls, 0);
}

TEST (CapturedBlock, SelectionSetsTheRigUpFromThePackage)
{
    BlockRig rig;
    VESPER_REQUIRE_DEVICES (rig.folder);
    auto& c = rig.capture;
    const int sweep = rig.indexOf ("Sweep");
    ASSERT_GE (sweep, 0);
    c.select (sweep);

    EXPECT_EQ (c.player.captureModel, (std::vector<int> { 0, 0, 1 })); // the same file shares one model
    ASSERT_EQ (c.player.models.size(), 2u);
    EXPECT_EQ (c.player.gainControl, "gain");
    EXPECT_EQ (c.player.gainMax, 10);
    EXPECT_EQ (c.player.captureSettings.at ("gain"), "0");
    EXPECT_EQ (c.player.selectedCapture[0], 0);
    EXPECT_EQ (c.player.requestedModel[0].load(), 1u);
    EXPECT_EQ (c.player.rigKey, "rig:sweep");
    for (float m : c.appliedMeasures)
        EXPECT_EQ (m, -1.0f);
    EXPECT_EQ (c.appliedSelectors[0], -1);
    EXPECT_EQ (c.appliedGain, -1.0f);

    // Out-of-range indices select the first device.
    for (int index : { -1, c.devices.size() })
    {
        c.select (index);
        EXPECT_EQ (c.selectedIndex, index);
        EXPECT_EQ (c.selectedName, c.devices.getReference (0).displayName());
    }

    // The high capture's level follows its output_db once it has been installed for its slot.
    c.select (sweep);
    ASSERT_TRUE (rig.settle ("low.nam"));
    EXPECT_FLOAT_EQ (c.slotLevel[0].load(), 1.0f);
    c.slotCapture[0] = "high.nam";
    c.player.selectedCapture[0] = 2;
    c.refreshSlotLevels();
    EXPECT_NEAR (c.slotLevel[0].load(), 0.501187f, 1e-5f);
}

TEST (CapturedBlock, MissingDeviceIsSilentUntilTheNextDevicesFirstModel)
{
    BlockRig rig;
    VESPER_REQUIRE_DEVICES (rig.folder);
    auto& c = rig.capture;
    c.select (rig.indexOf ("Sweep"));
    ASSERT_TRUE (rig.settle ("low.nam"));

    c.missingDevice = "Gone";
    c.select (rig.indexOf ("Sweep"));
    EXPECT_TRUE (c.missingShown.load());
    EXPECT_EQ (c.pack, nullptr);
    EXPECT_FALSE (c.player.rigLoaded);
    const auto silent = rig.run (pluckedSignal (9600));
    EXPECT_LT (rms (silent, 4800), 1e-6);

    c.missingDevice.clear();
    c.select (rig.indexOf ("Sweep"));
    EXPECT_TRUE (c.missingShown.load()); // kept until the first model is in
    EXPECT_TRUE (rig.settle ("low.nam"));
    EXPECT_FALSE (c.missingShown.load());
}

TEST (CapturedBlock, BrokenOrMissingCaptureIsRefusedAndThePoolGoesOn)
{
    BlockRig rig;
    VESPER_REQUIRE_DEVICES (rig.folder);
    auto& c = rig.capture;
    c.select (rig.indexOf ("Sweep"));
    ASSERT_TRUE (rig.settle ("low.nam"));
    EXPECT_GT (rms (rig.run (pluckedSignal (4800))), 0.05);

    for (const char* device : { "Broken", "Missing" })
    {
        SCOPED_TRACE (device);
        c.select (rig.indexOf (device));
        ASSERT_TRUE (c.player.rigLoaded);
        (void) rig.run (std::vector<float> (4800, 0.0f));
        // Slot B (silent at the start) asks first; its refusal is recorded and nothing is retried.
        ASSERT_TRUE (rig.runUntil ([&] { return ! c.rig.jobOutstanding && c.player.slots().refused[1] == 1; }));
        EXPECT_EQ (c.slotCapture[0], "");            // nothing was installed
        EXPECT_EQ (c.player.models[0].bytes == nullptr, juce::String (device) == "Missing"); // an empty read is not cached
        EXPECT_EQ (c.player.loadRequest.load(), 0u);
        EXPECT_LT (rms (rig.run (pluckedSignal (9600)), 4800), 1e-6); // silence, not the old sound
    }

    c.select (rig.indexOf ("Sweep"));
    ASSERT_TRUE (rig.settle ("low.nam"));
    const auto input = pluckedSignal (4800);
    EXPECT_LT (difference (rig.run (input), input).maximum, 1e-6);
    EXPECT_EQ (rig.audioHeapCalls, 0);
}

TEST (CapturedBlock, ResultOfAnEarlierSelectionIsDroppedAndFreedOnTheMessageThread)
{
    BlockRig rig;
    VESPER_REQUIRE_DEVICES (rig.folder);
    auto& c = rig.capture;
    c.select (rig.indexOf ("Standard"));
    // The audio thread raises the request; no messages run until the job is out, so its
    // delivery cannot land before the next selection, however fast the pool is.
    std::vector<float> silence (block, 0.0f);
    float* channel = silence.data();
    c.process (&channel, 1, block);
    c.pump (rig.pool);
    ASSERT_TRUE (c.rig.jobOutstanding);
    c.select (rig.indexOf ("Sweep")); // while the job is out
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! c.rig.jobOutstanding; }));
    EXPECT_EQ (c.slotCapture[0], "");
    EXPECT_TRUE (rig.settle ("low.nam")); // the new device's request goes out after that delivery
}

// ---------------------------------------------------------------------------------------------
// Clean-match fitting

namespace
{
/** Ticks until no fit is queued or out. */
bool fitsDone (BlockRig& rig)
{
    return pumpMessagesUntil ([&]
                              {
                                  rig.tick();
                                  return rig.capture.fitQueue.empty() && ! rig.capture.fitBusy;
                              });
}
} // namespace

TEST (CapturedBlockFit, MeasuresUnmatchedCapturesOnceAndCachesThemPerPackage)
{
    BlockRig rig;
    VESPER_REQUIRE_DEVICES (rig.folder);
    auto& c = rig.capture;
    const int sweep = rig.indexOf ("Sweep");
    c.select (sweep);
    EXPECT_TRUE (c.fitQueue.empty()); // fitting is still off

    c.refreshAmpBlend (1.0f, 150.0f);
    ASSERT_EQ (c.fitQueue.size(), 2u); // "low.nam" is listed twice and queued once
    EXPECT_EQ (c.fitQueue[0].captures.files.at (0).file, "low.nam");
    EXPECT_EQ (c.fitQueue[1].captures.files.at (0).file, "high.nam");
    EXPECT_EQ (c.fitQueue[1].pack, c.pack);

    c.serveFit (rig.pool);
    EXPECT_TRUE (c.fitBusy);
    c.serveFit (rig.pool); // one at a time
    EXPECT_EQ (c.fitQueue.size(), 1u);
    ASSERT_TRUE (fitsDone (rig));

    // The plain copy matches as stated (no entry); the inverted late one is measured.
    ASSERT_EQ (c.fittedMatches.size(), 1u);
    const auto& high = c.fittedMatches.at ("high.nam");
    EXPECT_EQ (high.lagSamples, 7);
    EXPECT_TRUE (high.invert);
    EXPECT_EQ (high.allpassHz[0], 0.0);
    EXPECT_EQ (high.lagRate, 48000.0);
    EXPECT_EQ (c.player.alignment.cleanMatches.count ("high.nam"), 1u);
    ASSERT_EQ (c.cleanMatchCache.count (c.deviceKey), 1u);
    EXPECT_TRUE (c.deviceKey.startsWith (c.pack->path + "|"));

    // Back to the unchanged package: nothing is measured again, the cached matches are installed.
    c.select (rig.indexOf ("Standard"));
    c.select (sweep);
    EXPECT_TRUE (c.fitQueue.empty());
    EXPECT_EQ (c.player.alignment.cleanMatches.at ("high.nam").lagSamples, 7);
}

TEST (CapturedBlockFit, StoredMatchWinsAndAFullyStatedRigQueuesNothing)
{
    BlockDevicesFolder folder;
    VESPER_REQUIRE_DEVICES (folder); // "Mesa" below
    writePackageFolder (folder.devices, "Stated",
                        R"({"format": "meridianrig", "schema": 1, "chain": [{"kind": "nam", "files": [
                            {"file": "a.nam", "clean_match": {"lag_samples": 3, "polarity": 1}},
                            {"file": "b.nam"}]}]})",
                        { { "a.nam", { delayCaptureText (7, -1.0f).data(), delayCaptureText (7, -1.0f).size() } },
                          { "b.nam", { delayCaptureText (2, 1.0f).data(), delayCaptureText (2, 1.0f).size() } } });
    juce::ThreadPool pool (1);
    CapturedBlock c;
    c.devices = folder.scan();
    c.prepare (48000.0, block, 1);
    c.refreshAmpBlend (1.0f, 150.0f);
    c.select (c.findDeviceIndex ("Stated"));
    ASSERT_EQ (c.fitQueue.size(), 1u);
    EXPECT_EQ (c.statedMatches.at ("a.nam").lagSamples, 3);

    // A measured match for a stated capture does not replace the stored one.
    c.applyFittedMatches ({ { "a.nam", { 9, true, { 0.0, 0.0 }, 48000.0 } }, { "b.nam", { 2, false, { 0.0, 0.0 }, 48000.0 } } });
    EXPECT_EQ (c.player.alignment.cleanMatches.at ("a.nam").lagSamples, 3);
    EXPECT_EQ (c.player.alignment.cleanMatches.at ("b.nam").lagSamples, 2);

    c.select (c.findDeviceIndex ("Mesa")); // a single capture without a stored match
    EXPECT_EQ (c.fitQueue.size(), 1u);
    const auto key = c.deviceKey;
    c.missingDevice = "Gone";
    c.select (0);
    EXPECT_TRUE (c.fitQueue.empty());
    EXPECT_TRUE (c.fittedMatches.empty() && c.statedMatches.empty());
    EXPECT_EQ (key, c.deviceKey); // left as it was
    pool.removeAllJobs (true, 10000);
}

TEST (CapturedBlockFit, PackageVanishingOrDeviceChangingMidFitIsSurvived)
{
    BlockRig rig;
    VESPER_REQUIRE_DEVICES (rig.folder);
    auto& c = rig.capture;
    c.refreshAmpBlend (1.0f, 150.0f);
    c.select (rig.indexOf ("Sweep"));
    ASSERT_EQ (c.fitQueue.size(), 2u);

    // A selection while a fit is out: its result is dropped but the fitter is free again.
    c.serveFit (rig.pool);
    c.select (rig.indexOf ("Standard"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! c.fitBusy; }));
    EXPECT_TRUE (c.fittedMatches.empty());

    // The package deleted while its fits are queued and running: empty results, cached as such.
    c.select (rig.indexOf ("Sweep"));
    ASSERT_EQ (c.fitQueue.size(), 2u);
    const auto key = c.deviceKey;
    c.serveFit (rig.pool);
    ASSERT_TRUE (rig.folder.devices.getChildFile ("Sweep").deleteRecursively());
    ASSERT_TRUE (fitsDone (rig));
    ASSERT_EQ (c.cleanMatchCache.count (key), 1u);
    EXPECT_TRUE (c.cleanMatchCache.at (key).empty());
}

TEST (CapturedBlockFit, FitOneFindsLagPolarityAndLeavesAStatedBestAlone)
{
    BlockDevicesFolder folder;
    VESPER_REQUIRE_DEVICES (folder);
    const auto entries = folder.scan();
    const auto sweep = std::find_if (entries.begin(), entries.end(), [] (const auto& e) { return e.displayName() == "Sweep"; });
    ASSERT_NE (sweep, entries.end());

    CapturedBlock::FitAsk ask;
    ask.pack = std::make_shared<const CapturedBlock::Pack> (*sweep);
    ask.captures = sweep->rig.stages[0].captures;
    ask.captures.files = { ask.captures.files[2], ask.captures.files[2] };
    auto result = CapturedBlock::fitOne (ask);
    ASSERT_EQ (result.size(), 1u);
    EXPECT_EQ (result.at ("high.nam").lagSamples, 7);

    // Stated lag 7 and inversion already explain it: no entry.
    ask.alignment.lagSamples = { { "high.nam", 7 } };
    ask.alignment.inverted = { "high.nam" };
    EXPECT_TRUE (CapturedBlock::fitOne (ask).empty());
    // A stated inversion the capture contradicts gives an entry though the lag is right.
    ask.alignment.inverted.clear();
    result = CapturedBlock::fitOne (ask);
    ASSERT_EQ (result.size(), 1u);
    EXPECT_TRUE (result.at ("high.nam").invert);
}

TEST (CapturedBlock, SwitchControlsAndToneControlsOfTheLoadedRig)
{
    BlockDevicesFolder folder;
    writePackageFolder (folder.devices, "Switches",
                        R"({"format": "meridianrig", "chain": [{"kind": "nam",
                            "controls": [{"name": "channel", "role": "channel", "values": ["clean", "lead"]},
                                         {"name": "boost", "role": "boost", "values": ["On", " OFF "]},
                                         {"name": "gain", "role": "gain", "values": ["0", "10"], "sweep": 10},
                                         {"name": "fixed", "role": "generic", "values": ["one"]}],
                            "tone": [{"name": "bright", "reference": "off", "grid": {"points": 2},
                                      "positions": [{"value": "off", "db": [0, 0]}, {"value": "on", "db": [0, 3]}]}],
                            "files": [{"file": "a.nam", "settings": {"channel": "clean", "boost": " OFF ", "gain": "0"}}]}]})",
                        {});
    CapturedBlock c;
    c.devices = folder.scan();
    EXPECT_TRUE (c.switchControls().empty()); // no rig loaded
    c.select (c.findDeviceIndex ("Switches"));
    const auto controls = c.switchControls();
    ASSERT_EQ (controls.size(), 2u);
    EXPECT_EQ (controls[0].name, "channel");
    EXPECT_EQ (controls[0].current, 0);
    EXPECT_EQ (controls[1].name, "boost");
    EXPECT_EQ (controls[1].options, juce::StringArray ("On", " OFF "));
    EXPECT_EQ (controls[1].current, 1); // a boost starts off
    EXPECT_FALSE (c.hasToneControls);   // a stepped tone without bands does nothing
    EXPECT_EQ (c.player.toneSettings.at ("bright"), "off");
    EXPECT_EQ (c.findDeviceIndex ("nothing"), -1);
    EXPECT_EQ (c.player.rigKey, "load:" + std::to_string (c.rig.loadSerial)); // no rig id

    // A nam stage without capture files: selected, named, but nothing loaded.
    writePackageFolder (folder.devices, "Empty", R"({"format": "meridianrig", "chain": [{"kind": "nam", "files": []}]})", {});
    CapturedBlock e;
    e.devices = folder.scan();
    e.select (e.findDeviceIndex ("Empty"));
    EXPECT_EQ (e.selectedName, "Empty");
    EXPECT_NE (e.pack, nullptr);
    EXPECT_FALSE (e.player.rigLoaded);
    EXPECT_TRUE (e.switchControls().empty());
}
