/*
 * Drives a rig player block by block with impulses, tones and silence, then checks the output
 * samples against exact positions and gains and the player's state against expected values. Most
 * tests go through `RigHarness`, which calls `process` and answers a pending load request between
 * blocks, so a wish written before a run takes effect over the following blocks. That is why tests
 * settle on silence before measuring: models must load, warm up and fade in first. The smaller
 * tests call `SlotDelay`, `NamStage` or an unloaded player directly.
 */
#include "capture/rig/RigPlayer.h"
#include "tests/capture/rig/RigTestRig.h"
#include "tests/support/NamStageSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using quillmark::nam::NamStage;
using quillmark::rigplayer::RigPlayer;
using quillmark::rigplayer::SlotDelay;
using namespace vesper::test;

// Silence with a single 1 in it, so the output shows delay as a position and gain as a height.
// `at` must be below `length`, because the write is unchecked.
std::vector<float> impulseAt (size_t at, size_t length)
{
    std::vector<float> x (length, 0.0f);
    x[at] = 1.0f;
    return x;
}

// The strict comparison keeps the first of equal peaks. Empty or all-zero input gives 0, so a
// caller must rule out an empty vector before indexing with the result.
size_t peakIndex (const std::vector<float>& y)
{
    size_t best = 0;
    for (size_t i = 1; i < y.size(); ++i)
        if (std::abs (y[i]) > std::abs (y[best]))
            best = i;
    return best;
}

// A click shows up as a jump between neighbouring samples that the source signal does not have, so
// tests compare this value with that of the input. Fewer than two samples give 0.
float largestStep (const std::vector<float>& y)
{
    float step = 0.0f;
    for (size_t i = 1; i < y.size(); ++i)
        step = std::max (step, std::abs (y[i] - y[i - 1]));
    return step;
}

TEST (RigPlayer, LinearTestCaptureDelaysAndScales)
{
    NamStage stage;
    stage.prepare (48000.0, 64, 1);
    const auto bytes = delayCapture (7, -0.5f);
    ASSERT_TRUE (stage.loadModelFromMemory (bytes->data(), bytes->size(), 0.0f));
    std::int64_t heap = 0;
    std::vector<float> y;
    // Renders up to 20 times until something clearly above silence comes out, as the stage may not
    // sound in its first render. The threshold of 0.1 lies well under the expected 0.5. The
    // `empty` test has to come first, since the peak lookup would otherwise index an empty vector.
    for (int i = 0; i < 20 && (y.empty() || std::abs (y[peakIndex (y)]) < 0.1f); ++i)
        y = renderStage (stage, impulseAt (100, 512), 64, false, heap);
    // Impulse at 100 plus the capture's delay of 7.
    EXPECT_EQ (peakIndex (y), 107u);
    EXPECT_NEAR (y[107], -0.5f, 1e-5f);
}

// `blockEpoch` advances even for a call that is turned away: one call before `prepare`, then null
// channels, zero samples, more channels than prepared and a negative count make 1 + 4 = 5. The
// buffer must keep its 0.25 throughout, as processing is in place.
TEST (RigPlayer, RefusesBadCallsButCountsThem)
{
    RigPlayer player;
    std::vector<float> audio (64, 0.25f);
    float* channel = audio.data();
    player.process (&channel, 1, 64);
    EXPECT_EQ (player.blockEpoch.load(), 1u) << "not prepared";
    player.prepare (48000.0, 64, 1);
    player.process (nullptr, 1, 64);
    player.process (&channel, 1, 0);
    player.process (&channel, 2, 64);
    player.process (&channel, -1, 64);
    EXPECT_EQ (player.blockEpoch.load(), 5u);
    EXPECT_EQ (audio, std::vector<float> (64, 0.25f));
}

TEST (RigPlayer, LoadsOneSlotAtATimeAndPlaysAligned)
{
    RigHarness rig (10, 1.0f, 30, 0.5f);
    // The earlier capture is held back to meet the later one: 30 - 10 = 20 for model 1 and 0 for
    // model 2. Model ids count from 1.
    EXPECT_EQ (rig.player.delayOfModel (1, rig.player.stageA), 20);
    EXPECT_EQ (rig.player.delayOfModel (2, rig.player.stageA), 0);

    rig.settle();
    EXPECT_EQ (rig.loadsServed, 2);
    EXPECT_EQ (rig.player.slots().model[0], 1u);
    EXPECT_EQ (rig.player.slots().model[1], 2u);
    EXPECT_EQ (rig.player.loadRequest.load(), 0u);
    EXPECT_FLOAT_EQ (rig.player.mixStatus.load(), 0.0f);

    // Blend 0, 0.5 and 1: one peak, always 30 samples late, the two gains interpolated.
    for (const float blend : { 0.0f, 0.5f, 1.0f })
    {
        rig.player.blendTarget = blend;
        // The mix moves in steps per chunk, so it needs some blocks to arrive at the new blend
        // before the impulse is sent.
        rig.settle (4096);
        // Through A the impulse lands at 1000 + 10 + 20, through B at 1000 + 30, so both meet at
        // 1030. At blend 0.5 the height is 0.5 x 1 + 0.5 x 0.5 = 0.75.
        const auto y = rig.run (impulseAt (1000, 4096));
        EXPECT_EQ (peakIndex (y), 1030u) << blend;
        EXPECT_NEAR (y[1030], 1.0f - 0.5f * blend, 1e-4f) << blend;
        // Misaligned slots would leave a second, smaller impulse somewhere else, which the peak
        // test alone would miss.
        float rest = 0.0f;
        for (size_t i = 0; i < y.size(); ++i)
            if (i != 1030)
                rest = std::max (rest, std::abs (y[i]));
        EXPECT_LT (rest, 1e-5f) << "no comb at blend " << blend;
    }
    EXPECT_EQ (rig.audioHeapCalls, 0);
}

TEST (RigPlayer, CrossfadeOfAToneHasNoClick)
{
    RigHarness rig (12, 1.0f, 40, 0.8f);
    rig.settle();
    const auto tone = testTone (48000.0, 48000);
    const float own = largestStep (tone);

    // `y.size()` doubles as the read position in the tone, so the parts join without a gap: 12000
    // + 4 x 9000 uses exactly the 48000 samples.
    auto y = rig.run (std::vector<float> (tone.begin(), tone.begin() + 12000));
    for (const float blend : { 1.0f, 0.3f, 0.0f, 0.7f })
    {
        rig.player.blendTarget = blend;
        const auto part = rig.run (std::vector<float> (tone.begin() + (long) y.size(), tone.begin() + (long) y.size() + 9000));
        y.insert (y.end(), part.begin(), part.end());
    }
    EXPECT_LE (largestStep (y), own * 1.001f) << "a step larger than the tone's own";
    // Time-aligned all along: the output is the tone 40 samples late times a gain between 0.8 and 1.
    for (size_t n = 2000; n < y.size(); ++n)
    {
        const float x = tone[n - 40];
        // Near a zero crossing the division would blow up tiny rounding errors, so those samples
        // are skipped.
        if (std::abs (x) > 0.05f)
        {
            const float g = y[n] / x;
            ASSERT_GE (g, 0.8f - 1e-3f) << n;
            ASSERT_LE (g, 1.0f + 1e-3f) << n;
        }
    }
    EXPECT_EQ (rig.audioHeapCalls, 0);
}

TEST (RigPlayer, MixMovesAQuarterPerChunk)
{
    RigHarness rig (0, 1.0f, 0, 1.0f);
    rig.settle();
    // Targets outside 0 to 1 act as the nearest end: 1.7 stops at 1, and -0.3 further down stops
    // at 0. Each 64-sample run is one chunk, hence four runs from 0 to 1 and a fifth that stays
    // there.
    rig.player.blendTarget = 1.7f;
    for (const float expected : { 0.25f, 0.5f, 0.75f, 1.0f, 1.0f })
    {
        (void) rig.run (std::vector<float> (64, 0.0f));
        EXPECT_FLOAT_EQ (rig.player.mixStatus.load(), expected);
    }
    rig.player.blendTarget = -0.3f;
    (void) rig.run (std::vector<float> (64 * 8, 0.0f));
    EXPECT_FLOAT_EQ (rig.player.mixStatus.load(), 0.0f);
}

TEST (RigPlayer, AnInaudibleSlotIsParkedAndWokenByARequestChange)
{
    RigHarness rig (0, 1.0f, 0, 1.0f);
    rig.settle (4096);
    ASSERT_EQ (rig.player.slots().model[1], 2u);
    EXPECT_FALSE (rig.player.slots().parked[1]);
    // Parking takes two seconds of being inaudible, 96000 samples at this rate; the extra 1024
    // carry the slot past that limit.
    rig.settle (2 * 48000 + 1024);
    EXPECT_TRUE (rig.player.slots().parked[1]);
    EXPECT_FALSE (rig.player.slots().parked[0]);

    // A parked slot is not run: its stage sees no audio and drains nothing new.
    const auto drained = rig.player.stageInSlot (1)->drainedSamples();
    (void) rig.run (testTone (48000.0, 4096));
    EXPECT_EQ (rig.player.stageInSlot (1)->drainedSamples(), drained);

    rig.player.blendTarget = 0.5f;
    (void) rig.run (std::vector<float> (64, 0.0f));
    EXPECT_FALSE (rig.player.slots().parked[1]);
    EXPECT_EQ (rig.player.slots().idle[1], 0);
}

TEST (RigPlayer, ChangedWishLoadsOnlyWhileInaudible)
{
    RigHarness rig (0, 1.0f, 0, 0.5f);
    rig.settle (8192);
    rig.player.models.push_back ({ "c", delayCapture (0, 0.25f) });
    rig.player.modelRates.push_back (std::nan (""));
    // Wishes are one-based positions in `models`, so 3 is the entry just added. `modelRates` gets
    // an entry too, to stay parallel with `models`.
    rig.player.requestedModel[0] = 3; // A is audible: the mix goes to B first.
    (void) rig.run (std::vector<float> (64, 0.0f));
    // One block is too short for the mix to leave A, so the old model must still be in place while
    // the mix has already started to move.
    EXPECT_EQ (rig.player.slots().model[0], 1u);
    EXPECT_GT (rig.player.mixStatus.load(), 0.0f);
    rig.settle (8192);
    EXPECT_EQ (rig.player.slots().model[0], 3u);
    EXPECT_FLOAT_EQ (rig.player.mixStatus.load(), 0.0f) << "back at the blend once the new model is warm";
    const auto y = rig.run (impulseAt (100, 1024));
    EXPECT_NEAR (y[100], 0.25f, 1e-4f);
}

TEST (RigPlayer, ARefusedModelIsNotAskedForAgain)
{
    // B loads first (it is the silent slot at mix 0); a refusal leaves the rig faded out.
    RigHarness rig (0, 1.0f, 0, 1.0f);
    rig.refuseLoads = true;
    rig.settle (8192);
    EXPECT_EQ (rig.player.slots().refused[1], 2u);
    EXPECT_EQ (rig.player.slots().model[1], 0u);
    EXPECT_EQ (rig.player.loadRequest.load(), 0u);
    EXPECT_FLOAT_EQ ((float) rig.player.slots().modelFade, 0.0f);

    rig.refuseLoads = false;
    rig.settle (4096);
    EXPECT_EQ (rig.loadsServed, 0) << "refused until the wish changes";
    EXPECT_EQ (rig.player.slots().refused[0], 1u) << "with nothing ready, the empty A was asked for too";
    // Changing B's wish from 2 to 1 lifts its refusal. Both slots now wish for model 1, yet A's
    // refusal of that same model stands, because refusals are kept per slot.
    rig.player.requestedModel[1] = 1;
    rig.settle (16384);
    EXPECT_EQ (rig.player.slots().model[1], 1u);
    EXPECT_EQ (rig.player.slots().model[0], 0u) << "A's refused wish is not asked for again";
    // The blend still asks for A, but B holds the one playable model, so the mix goes fully to B.
    EXPECT_FLOAT_EQ (rig.player.mixStatus.load(), 1.0f);
    EXPECT_FLOAT_EQ ((float) rig.player.slots().modelFade, 1.0f);
}

TEST (RigPlayer, ARefusedFirstLoadOfBStillLetsAPlay)
{
    // At mix 0 only B is inaudible, so B is asked for first; when that is refused, the empty A
    // must load, or nothing would ever be ready and the rig would stay silent.
    RigHarness rig (0, 1.0f, 0, 1.0f);
    rig.refuseLoads = true;
    (void) rig.run (std::vector<float> (64, 0.0f));
    rig.refuseLoads = false;
    std::vector<float> tone (24000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * (float) std::sin (0.05 * (double) i);
    // Half a second of tone leaves room for A to load, warm up and fade in. With gain 1 and no
    // lag, the last output sample must then equal the last input sample.
    const auto y = rig.run (tone);
    EXPECT_EQ (rig.player.slots().model[0], 1u);
    EXPECT_EQ (rig.player.slots().model[1], 0u);
    EXPECT_EQ (rig.player.slots().refused[1], 2u);
    EXPECT_FLOAT_EQ ((float) rig.player.slots().modelFade, 1.0f);
    EXPECT_NEAR (y.back(), tone.back(), 1e-4f) << "A plays the signal";
    EXPECT_EQ (rig.audioHeapCalls, 0);
}

TEST (RigPlayer, ResetEmptiesBothSlots)
{
    RigHarness rig (0, 1.0f, 0, 1.0f);
    rig.settle (8192);
    rig.player.resetRequest = true;
    // `serve` acts on any non-zero request, so a request from before the reset must not linger.
    rig.player.loadRequest = 0;
    (void) rig.run (std::vector<float> (64, 0.0f));
    EXPECT_EQ (rig.player.slots().model[0], 0u);
    rig.settle (16384);
    EXPECT_EQ (rig.player.slots().model[0], 1u);
    EXPECT_EQ (rig.player.slots().model[1], 2u);
}

TEST (RigPlayer, OutputGainRampsWithinTheChunk)
{
    RigHarness rig (0, 1.0f, 0, 1.0f);
    rig.settle (8192);
    auto flat = rig.run (std::vector<float> (64, 0.5f));
    for (const float v : flat)
        EXPECT_EQ (v, 0.5f) << "gains at 1 leave the signal untouched";
    rig.player.outputGain = 0.5f;
    const auto y = rig.run (std::vector<float> (64, 1.0f));
    // The gain closes in on its target exponentially with a time constant of 480 samples, 10 ms at
    // 48 kHz, evaluated once per chunk and ramped linearly inside it. Here k is about 0.875, so
    // the chunk ends near 0.5 + 0.875 x 0.5 = 0.938, reached exactly at its last sample.
    const float k = std::exp (-64.0f / 480.0f);
    const float next = 0.5f + k * 0.5f;
    for (int i = 0; i < 64; ++i)
        EXPECT_NEAR (y[(size_t) i], 1.0f + (float) (i + 1) * (next - 1.0f) / 64.0f, 1e-5f);
}

TEST (SlotDelay, ChangesCrossfadeAndQueue)
{
    SlotDelay delay;
    delay.setAll (0);
    delay.retarget (10, 480);
    EXPECT_EQ (delay.current, 10);
    EXPECT_EQ (delay.previous, 0);
    EXPECT_EQ (delay.length, 480);
    delay.retarget (20, 480); // arrives during the fade: runs after it
    EXPECT_EQ (delay.current, 10);
    EXPECT_EQ (delay.target, 20);

    std::vector<float> scratch (64);
    std::vector<float> ramp (64);
    // Seven blocks are 448 samples, just short of the 480-sample fade. The eighth completes it and
    // starts the queued change from 10 to 20 with progress at 0; the 32 samples of overshoot are
    // not carried over.
    for (int block = 0; block < 7; ++block)
    {
        for (int i = 0; i < 64; ++i)
            ramp[(size_t) i] = 1.0f;
        delay.run (ramp.data(), 0, 64, scratch.data());
        delay.advance (64);
    }
    EXPECT_EQ (delay.previous, 0);
    EXPECT_EQ (delay.progress, 448);
    delay.advance (64);
    EXPECT_EQ (delay.previous, 10);
    EXPECT_EQ (delay.current, 20);
    EXPECT_EQ (delay.progress, 0);

    // A pure delay: 5 samples over block edges.
    SlotDelay five;
    five.setAll (5);
    std::vector<float> x (3, 0.0f);
    x[1] = 1.0f;
    five.run (x.data(), 1, 3, scratch.data());
    EXPECT_EQ (x, std::vector<float> (3, 0.0f));
    std::vector<float> z (4, 0.0f);
    // The impulse entered as sample 1 and leaves as sample 6 of the stream, which is index 3 of
    // this second block. The history therefore has to survive between calls of different lengths.
    five.run (z.data(), 1, 4, scratch.data());
    EXPECT_EQ (z, (std::vector<float> { 0.0f, 0.0f, 0.0f, 1.0f }));
}

TEST (RigPlayer, AudibleDelayChangesFadeInaudibleOnesJump)
{
    RigHarness rig (0, 1.0f, 0, 1.0f);
    rig.settle (8192);
    ASSERT_FLOAT_EQ (rig.player.mixStatus.load(), 0.0f);
    EXPECT_EQ (rig.player.delayFadeSamples(), 480);

    // The upper 32 bits name the model the delay is meant for and the lower 32 hold the delay in
    // samples, so a delay computed for one model cannot be applied to another.
    rig.player.slotDelayWanted[0] = (1ull << 32) | 16;
    rig.player.slotDelayWanted[1] = (2ull << 32) | 16;
    (void) rig.run (std::vector<float> (64, 0.0f));
    EXPECT_EQ (rig.player.slotDelayOf (0).current, 16);
    EXPECT_EQ (rig.player.slotDelayOf (0).length, 480) << "A is heard: crossfade";
    EXPECT_EQ (rig.player.slotDelayOf (1).current, 16);
    EXPECT_EQ (rig.player.slotDelayOf (1).length, 0) << "B is silent: jump";

    rig.player.slotDelayWanted[0] = (2ull << 32) | 40; // for a model not in the slot: waits
    (void) rig.run (std::vector<float> (64 * 10, 0.0f));
    EXPECT_EQ (rig.player.slotDelayOf (0).target, 16);
}

// One row: the lags of models a and b, the rate those lags were measured at, and the delays
// expected at 48 kHz. In the rows with rate 0 the lags count as they are. For the 96 kHz row, (50
// - 10) x 48000 / 96000 = 20.
struct DelayCase
{
    const char* what;
    int lagA, lagB;
    double lagRate;
    int delayA, delayB;
};

TEST (RigPlayer, SlotDelaysFromLags)
{
    const DelayCase cases[] = { { "10 and 30", 10, 30, 0, 20, 0 },
                                { "capped at 128", 10, 300, 0, 128, 0 },
                                { "plan at 96 kHz is halved", 10, 50, 96000, 20, 0 },
                                { "equal lags", 10, 10, 0, 0, 0 } };
    for (const auto& c : cases)
    {
        RigPlayer player;
        player.models = { { "a", nullptr }, { "b", nullptr } };
        player.alignment.lagSamples = { { "a", c.lagA }, { "b", c.lagB } };
        player.alignment.lagRate = c.lagRate;
        player.prepare (48000.0, 64, 1);
        EXPECT_EQ (player.delayOfModel (1, player.stageA), c.delayA) << c.what;
        EXPECT_EQ (player.delayOfModel (2, player.stageA), c.delayB) << c.what;
        // Id 0 means no model and 9 lies past the list; both must give no delay.
        EXPECT_EQ (player.delayOfModel (0, player.stageA), 0) << c.what;
        EXPECT_EQ (player.delayOfModel (9, player.stageA), 0) << c.what;
    }

    RigPlayer player;
    player.models = { { "a", nullptr }, { "b", nullptr } };
    player.alignment.lagsFromInputLags = true;
    player.alignment.inputLagSamples = { { "a", 100 }, { "b", 160 } };
    player.prepare (44100.0, 64, 1);
    // Input lags are counted at 48 kHz: the difference of 60 becomes 55.125 at 44.1 kHz and rounds
    // to 55.
    EXPECT_EQ (player.delayOfModel (1, player.stageA), (int) std::lround (44100.0 * 60.0 / 48000.0));
    EXPECT_EQ (player.delayOfModel (2, player.stageA), 0);
}

TEST (RigPlayer, DelayTableEntries)
{
    RigPlayer player;
    player.models = { { "plain", nullptr }, { "flipped", nullptr }, { "matched", nullptr }, { "far", nullptr } };
    player.modelRates.assign (4, std::nan (""));
    player.alignment.lagSamples = { { "plain", 40 }, { "flipped", 10 }, { "far", 100000 } };
    player.alignment.inverted = { "flipped" };
    player.carriedLag = 2;
    quillmark::rigplayer::CleanMatch match;
    match.lagSamples = 30;
    match.lagRate = 96000;
    match.invert = true;
    match.allpassHz[0] = 1000.0;
    match.allpassHz[1] = 0.49 * 48000.0;
    player.alignment.cleanMatches = { { "matched", match } };
    player.prepare (48000.0, 64, 1);
    player.rebuildDelayTable();

    const auto* table = player.liveTable();
    ASSERT_NE (table, nullptr);
    EXPECT_EQ (table->capacity, 16);
    // `carriedLag` is added to plain lags, 40 + 2 and 10 + 2. The matched model below takes its
    // delay from the match alone: 30 samples at 96 kHz are 15 here, without the carried 2.
    EXPECT_EQ (table->rawDelay[0], 42);
    EXPECT_EQ (table->rawDelay[1], 12);
    EXPECT_EQ (table->polarity[1], 1);
    EXPECT_EQ (table->rawDelay[2], 15);
    EXPECT_EQ (table->polarity[2], 1);
    // Each model owns two neighbouring all-pass coefficients, so model index 2 starts at 4. For
    // 1000 Hz the coefficient comes to about -0.877; a value of 1 stands for no all-pass, as for
    // the first model, which has no match.
    const double t = std::tan (M_PI * 1000.0 / 48000.0);
    EXPECT_FLOAT_EQ (table->allpass[4], (float) ((t - 1.0) / (t + 1.0)));
    EXPECT_EQ (table->allpass[5], 1.0f) << "at 0.49 x rate: no all-pass";
    EXPECT_EQ (table->rawDelay[3], 2048) << "clamped to the clean blend's reach";
    EXPECT_EQ (table->allpass[0], 1.0f);

    player.rebuildDelayTable();
    EXPECT_NE (player.liveTable(), table);
    std::vector<float> audio (64);
    float* channel = audio.data();
    player.process (&channel, 1, 64);
    player.collectGarbage(); // the replaced table goes once a block has passed
}

TEST (RigPlayer, PrepareAtADoubledRateKeepsAWarmSlotAudible)
{
    RigHarness rig (0, 1.0f, 0, 1.0f);
    rig.settle (8192);
    const auto idleBefore = rig.player.slots().idle[1];
    ASSERT_GT (idleBefore, 0);
    rig.player.prepare (96000.0, 64, 1);
    // Idle time is counted in samples, so a doubled rate must double the count to keep the same
    // duration. The parking limit scales likewise, to 192000.
    EXPECT_EQ (rig.player.slots().idle[1], 2 * idleBefore);
    EXPECT_GE (rig.player.slots().played[0], rig.player.slots().warmNeed[0]);
    EXPECT_EQ (rig.player.parkAfter(), 192000);
}

TEST (RigPlayer, DryCopyFollowsTheSlotLatency)
{
    // At 44.1 kHz both slots resample; the dry copy is delayed by their latency.
    RigHarness rig (0, 1.0f, 0, 1.0f, 44100.0);
    rig.settle (16384);
    rig.player.hasBlend = true;
    // With the wet path muted, the peak measured below can come from the dry copy alone.
    rig.player.wetGain = 0.0f;
    rig.player.dryGain = 1.0f;
    rig.settle (8192);
    const auto latency = rig.player.stageInSlot (0)->latencySamples();
    ASSERT_GT (latency, 0);
    const auto y = rig.run (impulseAt (1000, 4096));
    EXPECT_EQ (peakIndex (y), 1000u + (size_t) latency);
    EXPECT_NEAR (y[1000 + (size_t) latency], 1.0f, 1e-4f);
    EXPECT_EQ (rig.audioHeapCalls, 0);
}

TEST (RigPlayer, FewerChannelsThanPreparedReadSilence)
{
    RigHarness rig (0, 1.0f, 3, 1.0f, 48000.0, 64, 2);
    std::vector<float> left (64 * 200, 0.0f), right (64 * 200, 0.0f);
    left[64 * 150] = 1.0f;
    right[64 * 150] = 1.0f;
    // The channel count drops from 2 to 1 at block 100, and the impulses sit in block 150, well
    // after the change. `serve` is called by hand because the harness's own `run` is mono.
    for (int b = 0; b < 200; ++b)
    {
        float* both[2] { left.data() + b * 64, right.data() + b * 64 };
        ScopedAllocationCheck check;
        rig.player.process (both, b < 100 ? 2 : 1, 64);
        EXPECT_EQ (check.allocations(), 0);
        rig.serve();
    }
    // A is heard at blend 0 and is held back 3 samples to line up with B.
    EXPECT_EQ (peakIndex (left), 64u * 150 + 3);
    EXPECT_EQ (right[64 * 150], 1.0f) << "a channel not passed is not touched";
}
} // namespace
