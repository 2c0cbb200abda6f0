#include "capture/rig/RigPlayer.h"
#include "tests/capture/rig/RigTestRig.h"
#include "tests/support/NamStageSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using namespace vesper::test;
namespace device = meridian::device;

float dbGain (double db)
{
    return (float) std::pow (10.0, db / 20.0);
}

TEST (RigControls, SettingsSelectCapturesGainsAndDelays)
{
    struct Row
    {
        const char* control;
        const char* text; ///< null: set by number
        double number;
        bool taken;
        int captureA, captureB;
        float blend;
        float captureGainDb;
    };
    const Row rows[] = {
        { "gain", nullptr, 7.5, true, 2, 1, 0.5f, 0.0f },  // odd bracket: A takes the upper capture
        { "gain", nullptr, 2.5, true, 0, 1, 0.5f, 0.0f },  // c1 stays in B
        { "gain", nullptr, 6.25, true, 2, 1, 0.75f, 0.0f },
        { "gain", nullptr, 12.0, true, 2, 2, 0.0f, 0.1f }, // beyond the captures: overshoot slope
        { "gain", nullptr, 99.0, true, 2, 2, 0.0f, 0.1f }, // held to the sweep
        { "gain", nullptr, -3.0, true, 0, 0, 0.0f, 0.0f },
        { "gain", "5", 0.0, true, 2, 1, 1.0f, 0.0f }, // on a captured point: bracket (5, 10), all of B
        { "gain", "five", 0.0, false, 2, 1, 1.0f, 0.0f },
        { "channel", "lead", 0.0, true, 3, 4, 0.5f, 0.0f },
        { "channel", "nope", 0.0, false, 3, 4, 0.5f, 0.0f },
        { "channel", "clean", 0.0, true, 2, 1, 1.0f, 0.0f },
        { "missing", "x", 0.0, false, 2, 1, 1.0f, 0.0f },
    };
    RigHarness rig (0, 1.0f, 0, 1.0f);
    loadRig (rig);
    auto& p = rig.player;
    EXPECT_EQ (p.inputGain.load(), dbGain (3.0));
    EXPECT_EQ (p.outputGain.load(), dbGain (-2.0));

    for (const auto& r : rows)
    {
        SCOPED_TRACE (testing::Message() << r.control << " " << (r.text ? r.text : std::to_string (r.number)));
        const bool taken = r.text ? p.setControlText (r.control, r.text) : p.setControlValue (r.control, r.number);
        EXPECT_EQ (taken, r.taken);
        EXPECT_EQ (p.selectedCapture[0], r.captureA);
        EXPECT_EQ (p.selectedCapture[1], r.captureB);
        EXPECT_FLOAT_EQ (p.blendTarget.load(), r.blend);
        EXPECT_EQ (p.requestedModel[0].load(), (std::uint64_t) r.captureA + 1);
        EXPECT_EQ (p.requestedModel[1].load(), (std::uint64_t) r.captureB + 1);
        const auto& files = p.rigStage.captures.files;
        EXPECT_EQ (p.slotGain[0].load(), dbGain (files[(size_t) r.captureA].inputDb));
        EXPECT_EQ (p.slotGain[1].load(), dbGain (files[(size_t) r.captureB].inputDb));
        EXPECT_NEAR (p.captureGain.load(), dbGain (r.captureGainDb), 1e-6f);
        for (int s = 0; s < 2; ++s)
        {
            const auto wanted = p.slotDelayWanted[s].load();
            const int capture = s == 0 ? r.captureA : r.captureB;
            EXPECT_EQ (wanted >> 32, (std::uint64_t) capture + 1);
            EXPECT_EQ ((int) (wanted & 0xffffffffu), 40 - 10 * capture) << "lines up with the latest capture";
        }
    }
    EXPECT_EQ (p.gainValue, 5.0);
    EXPECT_EQ (p.captureSettings.at ("gain"), "5");

    p.levelTrimDb = 0.0004;
    p.rigStage.kind = device::stageIr;
    p.selectCaptures();
    EXPECT_EQ (p.inputGain.load(), 1.0f) << "trim alone, within 0.0005 dB";
    EXPECT_EQ (p.outputGain.load(), 1.0f);

    p.rigLoaded = false;
    EXPECT_FALSE (p.setControlValue ("gain", 3.0));
}

TEST (RigControls, NumbersPickCaptureValuesAndKnobTexts)
{
    RigHarness rig (0, 1.0f, 0, 1.0f);
    loadRig (rig);
    auto& p = rig.player;
    device::Control odd { "odd", device::roleGeneric, { "3", "7", "x" }, {}, 0 };
    p.rigStage.captures.controls.push_back (odd);
    for (auto& f : p.rigStage.captures.files)
        f.settings["odd"] = "3";
    p.rigStage.captures.files.push_back (captureFile ("c4", "5", "clean", 0.0));
    p.rigStage.captures.files.back().settings["odd"] = "7";
    p.captureSettings["odd"] = "3";

    EXPECT_TRUE (p.setControlValue ("odd", 5.0));
    EXPECT_EQ (p.captureSettings.at ("odd"), "3") << "a tie keeps the earlier value";
    EXPECT_TRUE (p.setControlValue ("odd", 5.1));
    EXPECT_EQ (p.captureSettings.at ("odd"), "7");

    device::Tone knob;
    knob.name = "treble";
    knob.sweep = 10;
    knob.placement = "mid";
    device::Tone toggle;
    toggle.name = "voice";
    toggle.positions.resize (2);
    toggle.positions[0].value = "a";
    toggle.positions[1].value = "b";
    p.rigStage.tones = { knob, toggle };
    const std::pair<double, const char*> knobs[] = { { 4.5, "5" }, { 4.49, "4" }, { -1.0, "0" }, { 17.0, "10" } };
    for (const auto& [value, text] : knobs)
    {
        EXPECT_TRUE (p.setControlValue ("treble", value));
        EXPECT_EQ (p.toneSettings.at ("treble"), text) << value;
    }
    EXPECT_FALSE (p.setControlText ("voice", "c"));
    EXPECT_EQ (p.toneSettings.count ("voice"), 0u);
    EXPECT_TRUE (p.setControlText ("voice", "b"));
    EXPECT_FALSE (p.setControlValue ("voice", 1.0)) << "no sweep, no number";

    device::Blend blend;
    blend.name = "mix";
    blend.sweep = 10;
    blend.polarity = -1;
    device::BlendPosition dry, loud;
    dry.value = "dry";
    dry.norm = 0.0;
    dry.dryDb = 0.0;
    dry.wetDb = 20.0;
    loud.value = "loud";
    loud.norm = 1.0;
    loud.dryDb = 20.0;
    loud.wetDb = 0.0;
    blend.positions = { dry, loud };
    p.rigStage.blends = { blend };
    EXPECT_TRUE (p.setControlText ("mix", "dry"));
    EXPECT_EQ (p.dryGain.load(), -1.0f);
    EXPECT_EQ (p.wetGain.load(), 4.0f) << "+20 dB is held to 4";
    EXPECT_TRUE (p.setControlValue ("mix", 10.0));
    EXPECT_EQ (p.dryGain.load(), -4.0f);
    EXPECT_EQ (p.wetGain.load(), 1.0f);
}

/** Steady-state level in dB of a sine through the player, relative to the input (RMS over the
    last 4800 samples, whole periods of every test frequency). */
double levelThrough (RigHarness& rig, double hz)
{
    const auto y = rig.run (sineAt (hz, 19200));
    double power = 0.0;
    for (size_t i = y.size() - 4800; i < y.size(); ++i)
        power += (double) y[i] * y[i];
    return 10.0 * std::log10 (power / 4800.0 / 0.125);
}

// Tone controls through the whole player: bass and treble become band cascades before and after
// the captures, a measured presence curve becomes a minimum-phase filter; the levels heard match
// the controls' curves within 0.1 dB.
TEST (RigControls, ToneControlsShapeThePlayer)
{
    RigHarness rig (0, 1.0f, 0, 1.0f);
    loadRig (rig);
    auto& p = rig.player;
    p.rigStage.tones = shelvesAndCurve();
    p.toneSettings = { { "bass", "5" }, { "treble", "5" }, { "presence", "0" } };
    ASSERT_TRUE (p.setControlValue ("gain", 0.0));
    rig.settle (24000);
    const double stageDb = 3.0 - 2.0;
    EXPECT_NEAR (levelThrough (rig, 1000.0), stageDb, 0.01) << "every control at its reference";

    struct Row
    {
        const char* bass;
        const char* treble;
        const char* presence;
        double hz;
        double expectedDb;
    };
    const Row rows[] = {
        { "10", "5", "0", 30.0, 10.0 * 0.999 }, { "0", "5", "0", 30.0, -10.0 * 0.999 }, { "5", "10", "0", 16000.0, 8.0 },
        { "5", "0", "0", 16000.0, -8.0 },      { "5", "5", "10", 2000.0, 3.0 },        { "5", "5", "10", 8000.0, 6.0 / (1.0 + 1.0 / 16.0) },
        { "5", "5", "5", 8000.0, 3.0 / (1.0 + 1.0 / 16.0) },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (testing::Message() << r.bass << " " << r.treble << " " << r.presence << " at " << r.hz);
        EXPECT_TRUE (p.setControlText ("bass", r.bass));
        EXPECT_TRUE (p.setControlText ("treble", r.treble));
        EXPECT_TRUE (p.setControlText ("presence", r.presence));
        p.toneStage[1].tryInstall();
        (void) rig.run (std::vector<float> (9600, 0.0f));
        p.toneStage[1].tryInstall();
        double expected = r.expectedDb;
        if (std::string (r.bass) != "5" || std::string (r.treble) != "5")
        {
            // The shelves' own response at this frequency (not quite at the plateau).
            const auto& b = p.appliedBands[std::string (r.bass) != "5" ? 0 : 1].front();
            expected = biquadDb (b.b0, b.b1, b.b2, b.a1, b.a2, r.hz, 48000.0);
        }
        EXPECT_NEAR (levelThrough (rig, r.hz) - stageDb, expected, 0.1);
    }
    EXPECT_FALSE (p.toneFilterOff[1].load());
    EXPECT_TRUE (p.setControlText ("presence", "0"));
    EXPECT_TRUE (p.toneFilterOff[1].load()) << "a flat curve needs no filter";
    EXPECT_EQ (rig.audioHeapCalls, 0);
}

// One load request at a time reaches the loader, however fast the controls move.
TEST (RigControls, OneLoadRequestAtATime)
{
    RigHarness rig (0, 1.0f, 0, 1.0f);
    loadRig (rig);
    auto& p = rig.player;
    std::vector<float> block (64, 0.1f);
    std::uint64_t outstanding = 0;
    int served = 0, changes = 0;
    const double gains[] = { 0.0, 7.5, 2.5, 10.0, 5.0, 12.0, 1.0 };
    for (int i = 0; i < 6000; ++i)
    {
        if (i % 150 == 0)
        {
            (void) p.setControlValue ("gain", gains[(i / 150) % 7]);
            ++changes;
        }
        if (i % 700 == 350)
            (void) p.setControlText ("channel", (i / 700) % 2 ? "lead" : "clean");
        float* channel = block.data();
        p.process (&channel, 1, 64);
        const auto request = p.loadRequest.load();
        if (outstanding != 0)
        {
            ASSERT_EQ (request, outstanding) << "a second request while one is outstanding";
        }
        outstanding = request;
        if (request != 0 && i % 5 == 0) // a slow loader
        {
            const int before = rig.loadsServed;
            rig.serve();
            ASSERT_EQ (rig.loadsServed, before + 1);
            ++served;
            outstanding = 0;
            ASSERT_TRUE (p.slots().loading[0] || p.slots().loading[1]);
        }
        ASSERT_FALSE (p.slots().loading[0] && p.slots().loading[1]);
        p.collectGarbage();
    }
    EXPECT_GT (served, 10);
    EXPECT_GT (changes, 30);
}
} // namespace

namespace
{
/** Everything the rig offers in use: tone bands and a tone curve, a blend control with its dry
    filter, cut filters at both ends and the clean blend. */
void useEverything (RigHarness& rig)
{
    auto& p = rig.player;
    loadRig (rig);
    p.rigStage.tones = shelvesAndCurve();
    auto blend = mixBlend();
    device::BlendPosition dry, wet;
    dry.norm = 0.0;
    dry.dryDb = 0.0;
    dry.wetDb = -120.0;
    wet.norm = 1.0;
    wet.dryDb = -120.0;
    wet.wetDb = 0.0;
    blend.positions = { dry, wet };
    p.rigStage.blends = { blend };
    p.blendSettings["mix"] = "8";
    p.rigStage.highPass = { 40.0, 12, "pre" };
    p.rigStage.lowPass = { 9000.0, 24, "post" };
    p.applyCutFilters();
    p.cleanBlend.amount = 0.25f;
    p.cleanBlend.crossoverHz = 300.0f;
    p.prepare (48000.0, 64, 1);
    (void) p.setControlValue ("gain", 7.5);
}
} // namespace

TEST (RigControls, NoAllocationWhileControlsChangeAndSlotsCrossfade)
{
    RigHarness rig (0, 1.0f, 0, 1.0f);
    useEverything (rig);
    auto& p = rig.player;
    EXPECT_FALSE (p.dryFilterOff.load());
    EXPECT_TRUE (p.hasBlend.load());
    const auto tone = testTone (48000.0, 4800);
    std::vector<float> audio;
    for (int step = 0; step < 60; ++step)
    {
        (void) p.setControlValue ("gain", (double) (step % 13));
        (void) p.setControlValue ("bass", (double) (step % 11));
        (void) p.setControlValue ("treble", (double) ((step * 3) % 11));
        (void) p.setControlValue ("presence", (double) ((step * 7) % 11));
        (void) p.setControlValue ("mix", (double) (step % 10));
        if (step % 9 == 0)
            p.cutFilters.set (false, 6000.0 + 100.0 * step, 2 + step % 6, 1 + step % 2);
        p.cleanBlend.amount = step % 20 < 10 ? 0.25f : 0.0f;
        p.toneStage[1].tryInstall();
        p.dryStage.tryInstall();
        audio.assign (tone.begin(), tone.end());
        audio = rig.run (audio);
    }
    EXPECT_GT (rig.loadsServed, 4) << "slots were reloaded and crossfaded";
    EXPECT_EQ (rig.audioHeapCalls, 0);
    for (const float v : audio)
        ASSERT_TRUE (std::isfinite (v));
}

TEST (RigControls, StageCutFiltersReachThePlayer)
{
    RigHarness rig (0, 1.0f, 0, 1.0f);
    loadRig (rig);
    auto& p = rig.player;
    p.rigStage.inputDb = p.rigStage.outputDb = 0.0;
    p.rigStage.highPass = { 100.0, 12, "pre" };
    p.rigStage.lowPass = { 5000.0, 18, "post" };
    const int generation = p.cutFilters.filterGeneration.load();
    p.applyCutFilters();
    EXPECT_GT (p.cutFilters.filterGeneration.load(), generation);
    EXPECT_EQ (p.cutFilters.highPass.order.load(), 2);
    EXPECT_EQ (p.cutFilters.highPass.placement.load(), 1);
    EXPECT_EQ (p.cutFilters.lowPass.order.load(), 3);
    EXPECT_EQ (p.cutFilters.lowPass.placement.load(), 2);
    p.selectCaptures();
    rig.settle (24000);
    const auto level = [&] (double hz)
    {
        const auto y = rig.run (sineAt (hz, 19200));
        double power = 0.0;
        for (size_t i = y.size() - 4800; i < y.size(); ++i)
            power += (double) y[i] * y[i];
        return 10.0 * std::log10 (power / 4800.0 / 0.125);
    };
    EXPECT_NEAR (level (100.0), -3.01, 0.05);
    EXPECT_NEAR (level (5000.0), -3.01, 0.05);
    EXPECT_NEAR (level (1000.0), 0.0, 0.1);

    p.rigStage.lowPass = { 5000.0, 10, "post" };
    p.rigStage.highPass = { 100.0, 12, "Pre" };
    p.applyCutFilters();
    EXPECT_EQ (p.cutFilters.lowPass.placement.load(), 0) << "not a multiple of 6";
    EXPECT_EQ (p.cutFilters.highPass.placement.load(), 0) << "placements are exact";
    EXPECT_NEAR (level (5000.0), 0.0, 0.01);
    EXPECT_EQ (rig.audioHeapCalls, 0);
}
