#include "capture/rig/RigPlayer.h"
#include "tests/capture/rig/RigTestRig.h"
#include "tests/support/NamStageSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
using namespace vesper::test;

/** Plays `player` on its own thread over a looping tone in 64-sample stereo blocks until
    stopped, counting heap calls inside `process` and non-finite output samples. */
class AudioLoop
{
public:
    explicit AudioLoop (quillmark::rigplayer::RigPlayer& player) : thread ([this, &player] { run (player); }) {}
    ~AudioLoop() { stop(); }

    void stop()
    {
        stopping = true;
        if (thread.joinable())
            thread.join();
    }

    std::atomic<std::int64_t> heapCalls { 0 };
    std::atomic<bool> finite { true };
    std::atomic<std::uint64_t> blocks { 0 };

private:
    void run (quillmark::rigplayer::RigPlayer& player)
    {
        const auto tone = testTone (48000.0, 4800);
        std::vector<float> left (64), right (64);
        size_t at = 0;
        while (! stopping.load())
        {
            for (int i = 0; i < 64; ++i, at = (at + 1) % tone.size())
                left[(size_t) i] = right[(size_t) i] = tone[at];
            float* both[2] { left.data(), right.data() };
            {
                ScopedAllocationCheck check;
                player.process (both, 2, 64);
                heapCalls += check.allocations() + check.frees();
            }
            for (int i = 0; i < 64; ++i)
                if (! std::isfinite (left[(size_t) i]) || ! std::isfinite (right[(size_t) i]))
                    finite = false;
            ++blocks;
        }
    }

    std::atomic<bool> stopping { false };
    std::thread thread;
};

// The audio thread plays while the message thread serves loads, moves the blend, swaps wishes,
// retargets delays, changes gains and republishes delay tables.
TEST (RigPlayerConcurrency, ControlsAndLoadsWhileAudioRuns)
{
    RigHarness rig (5, 1.0f, 25, 0.7f, 48000.0, 64, 2);
    rig.player.models.push_back ({ "c", delayCapture (3, 0.5f) });
    rig.player.modelRates.push_back (std::nan (""));
    rig.player.rebuildDelayTable();

    AudioLoop audio (rig.player);

    for (int step = 0; step < 400; ++step)
    {
        rig.serve();
        rig.player.collectGarbage();
        rig.player.blendTarget = (float) ((step / 20) % 3) * 0.5f;
        if (step % 97 == 50)
            rig.player.requestedModel[0] = rig.player.requestedModel[0] == 1 ? 3 : 1;
        if (step % 53 == 20)
            rig.player.slotDelayWanted[0] = (rig.player.requestedModel[0].load() << 32) | (std::uint64_t) (step % 64);
        rig.player.outputGain = step % 2 == 0 ? 1.0f : 0.8f;
        if (step % 31 == 0)
            rig.player.rebuildDelayTable();
        std::this_thread::sleep_for (std::chrono::microseconds (500));
    }
    audio.stop();
    rig.player.collectGarbage();

    EXPECT_EQ (audio.heapCalls.load(), 0);
    EXPECT_TRUE (audio.finite.load());
    EXPECT_GT (audio.blocks.load(), 100u);
    EXPECT_GE (rig.loadsServed, 2);
}

// The message thread turns every kind of rig control while the audio thread plays: band sets
// travel through the four-slot exchange, tone and dry filters through their IrStages, cut-filter
// settings, clean-blend controls and dry/wet gains through atomics.
TEST (RigPlayerConcurrency, RigControlsFiltersAndBlendWhileAudioRuns)
{
    RigHarness rig (0, 1.0f, 0, 1.0f, 48000.0, 64, 2);
    auto& p = rig.player;
    loadRig (rig);
    p.rigStage.tones = shelvesAndCurve();
    auto blend = mixBlend();
    blend.positions.resize (2);
    blend.positions[1].norm = 1.0;
    blend.positions[1].dryDb = 0.0;
    p.rigStage.blends = { blend };
    p.prepare (48000.0, 64, 2);

    AudioLoop audio (p);

    for (int step = 0; step < 300; ++step)
    {
        rig.serve();
        p.collectGarbage();
        (void) p.setControlValue ("gain", (double) (step % 13));
        (void) p.setControlValue ("bass", (double) (step % 11));
        (void) p.setControlValue ("treble", (double) ((step * 3) % 11));
        if (step % 10 == 0)
            (void) p.setControlValue ("presence", (double) ((step / 10) % 11));
        (void) p.setControlValue ("mix", (double) (step % 10));
        p.cutFilters.set (step % 2 == 0, 80.0 + step, 1 + step % 8, step % 3);
        p.cleanBlend.amount = step % 40 < 20 ? 0.3f : 0.0f;
        p.cleanBlend.crossoverHz = step % 7 == 0 ? 20000.0f : 250.0f;
        p.toneStage[0].tryInstall();
        p.toneStage[1].tryInstall();
        p.dryStage.tryInstall();
        std::this_thread::sleep_for (std::chrono::microseconds (400));
    }
    audio.stop();
    p.collectGarbage();

    EXPECT_EQ (audio.heapCalls.load(), 0);
    EXPECT_TRUE (audio.finite.load());
    EXPECT_GT (audio.blocks.load(), 100u);
    EXPECT_GE (rig.loadsServed, 2);
}
} // namespace
