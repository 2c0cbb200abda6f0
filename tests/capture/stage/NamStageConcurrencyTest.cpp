#include "capture/stage/NamStage.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/Fixtures.h"
#include "tests/support/NamStageSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using quillmark::nam::NamStage;
using namespace vesper::test;

// Captures are swapped on the message thread while an audio thread plays: the audio thread must never
// allocate or free, and every parked model is freed by collectGarbage once the audio thread moved on.
TEST (NamStageConcurrency, SwapsWhileAudioRunsFreeNothingOnTheAudioThread)
{
    VESPER_REQUIRE_FIXTURE (fir, "capture/linear_fir.nam");
    VESPER_REQUIRE_FIXTURE (wavenet, "capture/wavenet.nam");
    const auto firBytes = captureBytes (fir);
    const auto wavenetBytes = captureBytes (wavenet);

    NamStage stage;
    stage.prepare (44100.0, 128, 2);

    std::atomic<bool> stop { false };
    std::atomic<std::int64_t> audioHeapCalls { 0 };
    std::atomic<std::int64_t> blocks { 0 };
    std::atomic<bool> allProcessed { true };

    std::thread audio ([&]
    {
        std::vector<float> left (128), right (128);
        std::int64_t n = 0;
        while (! stop.load())
        {
            const auto tone = (float) (n % 7) * 0.05f;
            std::fill (left.begin(), left.end(), tone);
            std::fill (right.begin(), right.end(), -tone);
            float* channels[] = { left.data(), right.data() };
            ScopedAllocationCheck check;
            const int numChannels = (int) (n % 3); // stereo, silence drain, mono
            if (! stage.process (channels, numChannels, 128, true))
                allProcessed = false;
            audioHeapCalls += check.allocations() + check.frees();
            blocks = ++n;
        }
    });

    constexpr int swaps = 120;
    for (int i = 0; i < swaps; ++i)
    {
        const auto& bytes = (i % 2) == 0 ? firBytes : wavenetBytes;
        auto prepared = NamStage::prepareModel (bytes, 44100.0, 128, 0.0f, i % 3 == 0 ? 1 : 2, NamStage::Warm::light);
        ASSERT_NE (prepared, nullptr);
        EXPECT_TRUE (stage.install (std::move (prepared)));
        (void) stage.collectGarbage();
        if (i % 40 == 39)
        {
            (void) stage.clearModel();
        }
    }

    // Let the audio thread pass at least one more block, then everything parked can go.
    const auto seen = blocks.load();
    while (blocks.load() < seen + 2)
        std::this_thread::yield();
    (void) stage.collectGarbage();
    EXPECT_EQ (stage.parkedCount(), 0);

    stop = true;
    audio.join();
    EXPECT_EQ (audioHeapCalls.load(), 0);
    EXPECT_TRUE (allProcessed.load());
    EXPECT_GT (blocks.load(), 0);
}
} // namespace
