/*
 * Switches devices at random on a captured-audio block while another thread keeps playing through
 * it, then checks that the last choice is the one heard. The test thread plays the message
 * thread's part: it selects, starts loads and fits on the pool, and delivers their results. The
 * audio thread reports back through two atomics, so the test can read its gain and heap calls
 * while it runs.
 */
#include "capture/block/CapturedBlock.h"

#include "tests/support/AllocationGuard.h"
#include "tests/support/BlockDevices.h"
#include "tests/support/RepeatingThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

using meridian::core::CapturedBlock;
using namespace vesper::test;

namespace
{
/** Plays a 220 Hz sine of amplitude 0.5 through the block on its own thread, 64-sample mono
    blocks at about three times real time, counting heap calls and the last block's gain. */
class AudioThread
{
public:
    explicit AudioThread (CapturedBlock& b) : block (b) {}

    void stop() { thread.stop(); }

    std::atomic<std::int64_t> heapCalls { 0 };
    std::atomic<float> lastGain { 0.0f }; ///< RMS out / RMS in of the last block

private:
    void playBlock()
    {
        double inSum = 0.0;
        for (auto& x : buffer)
        {
            x = sine.next();
            inSum += (double) x * x;
        }
        float* channel = buffer.data();
        {
            // The inner scope covers just the process call, so heap use in the test's own code is
            // not counted.
            ScopedAllocationCheck check;
            block.process (&channel, 1, 64);
            heapCalls.fetch_add (check.allocations() + check.frees());
        }
        double sum = 0.0;
        for (float x : buffer)
            sum += (double) x * x;
        // 64 samples are under a third of a 220 Hz cycle, so the level of one block depends on its
        // phase. Dividing by the input of the same block removes that, and unchanged audio gives
        // 1.
        lastGain.store ((float) std::sqrt (sum / inSum));
    }

    CapturedBlock& block;
    std::vector<float> buffer = std::vector<float> (64);
    SineWave sine { 0.5, 220.0, 48000.0 };
    // Must stay the last member: it is built after the buffer and the sine that its function uses,
    // and destroyed before them.
    RepeatingThread thread { [this] { playBlock(); }, std::chrono::microseconds (400) };
};
} // namespace

TEST (CapturedBlockConcurrency, RandomSwitchingWhileAudioRunsEndsWithTheLastDevicePlaying)
{
    BlockDevicesFolder folder;
    VESPER_REQUIRE_DEVICES (folder);
    juce::ThreadPool pool (1);
    CapturedBlock c;
    c.devices = folder.scan();
    c.prepare (48000.0, 64, 1);
    c.refreshAmpBlend (1.0f, 150.0f); // fits run beside the loads
    const int sweep = c.findDeviceIndex ("Sweep");
    ASSERT_GE (sweep, 0);

    const auto tick = [&]
    {
        c.loadingStep (pool);
        c.serveFit (pool);
        dispatchPendingMessages();
    };

    AudioThread audio (c);
    // A fixed seed repeats the same devices and pauses on each run, though the thread timing still
    // varies.
    std::mt19937 random (20261231);
    // Both ends are included, so the choices also cover -1 and one past the last device, two
    // indices out of range.
    std::uniform_int_distribution<int> device (-1, c.devices.size());
    std::uniform_int_distribution<int> pauseMs (0, 12);
    for (int i = 0; i < 200; ++i)
    {
        c.select (i == 199 ? sweep : device (random));
        const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) pauseMs (random);
        // The body runs at least once, so even a pause of 0 ms gets one tick between selections.
        do
        {
            tick();
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        } while (juce::Time::getMillisecondCounter() < until);
    }

    // The last choice plays: "low.nam" passes the sine unchanged for 0.2 s on end.
    int steady = 0;
    const bool playing = pumpMessagesUntil ([&]
                                            {
                                                tick();
                                                std::this_thread::sleep_for (std::chrono::milliseconds (2));
                                                const bool right = c.slotCapture[0] == "low.nam"
                                                                   && std::abs (audio.lastGain.load() - 1.0f) < 0.01f;
                                                // A single miss starts the count again, so a short
                                                // moment of matching gain during a switch is not
                                                // enough.
                                                steady = right ? steady + 1 : 0;
                                                return steady >= 100;
                                            },
                                            120000);
    audio.stop();
    EXPECT_TRUE (playing) << "last gain " << audio.lastGain.load() << ", slot A holds \"" << c.slotCapture[0] << "\"";
    EXPECT_EQ (c.selectedName, "Sweep");
    EXPECT_EQ (audio.heapCalls.load(), 0);
    // The block is destroyed before the pool, being declared after it, so jobs are ended here
    // first, and messages they have posted are delivered while the block still exists.
    pool.removeAllJobs (true, 60000);
    dispatchPendingMessages();
}
