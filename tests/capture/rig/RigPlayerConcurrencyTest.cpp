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

// The audio thread plays while the message thread serves loads, moves the blend, swaps wishes,
// retargets delays, changes gains and republishes delay tables.
TEST (RigPlayerConcurrency, ControlsAndLoadsWhileAudioRuns)
{
    RigHarness rig (5, 1.0f, 25, 0.7f, 48000.0, 64, 2);
    rig.player.models.push_back ({ "c", delayCapture (3, 0.5f) });
    rig.player.modelRates.push_back (std::nan (""));
    rig.player.rebuildDelayTable();

    std::atomic<bool> stop { false };
    std::atomic<std::int64_t> heapCalls { 0 };
    std::atomic<bool> finite { true };
    std::atomic<std::uint64_t> blocks { 0 };

    std::thread audio (
        [&]
        {
            const auto tone = testTone (48000.0, 4800);
            std::vector<float> left (64), right (64);
            size_t at = 0;
            while (! stop.load())
            {
                for (int i = 0; i < 64; ++i, at = (at + 1) % tone.size())
                    left[(size_t) i] = right[(size_t) i] = tone[at];
                float* both[2] { left.data(), right.data() };
                {
                    ScopedAllocationCheck check;
                    rig.player.process (both, 2, 64);
                    heapCalls += check.allocations() + check.frees();
                }
                for (int i = 0; i < 64; ++i)
                    if (! std::isfinite (left[(size_t) i]) || ! std::isfinite (right[(size_t) i]))
                        finite = false;
                ++blocks;
            }
        });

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
    stop = true;
    audio.join();
    rig.player.collectGarbage();

    EXPECT_EQ (heapCalls.load(), 0);
    EXPECT_TRUE (finite.load());
    EXPECT_GT (blocks.load(), 100u);
    EXPECT_GE (rig.loadsServed, 2);
}
} // namespace
