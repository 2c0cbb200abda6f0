// Threaded: the ThreadSanitizer build runs these (scripts/test.sh, tests named Concurrency).
#include "face/export/EncodeQueue.h"

#include "tests/support/BlockDevices.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using meridian::face::EncodeQueue;

namespace
{
void sleepMs (int ms) { std::this_thread::sleep_for (std::chrono::milliseconds (ms)); }
} // namespace

// Runs the same six jobs with no threads and with three: the order of results must not depend on
// which job ends first.
TEST (EncodeQueueConcurrency, ResultsComeBackOnTheMessageThreadInTheOrderAddedThenTheIdleTask)
{
    for (const int threads : { 0, 3 })
    {
        SCOPED_TRACE (threads);
        EncodeQueue queue (threads);
        std::vector<int> order;
        std::vector<bool> results;
        // the first job is the slowest: its result still comes back first
        for (int i = 0; i < 6; ++i)
            queue.add ([i] { sleepMs (i == 0 ? 150 : 5); return i % 2 == 0; },
                       [&, i] (bool written) {
                           // Checked inside the callback, since results may touch things that
                           // belong to the message thread.
                           EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
                           order.push_back (i);
                           results.push_back (written);
                       });
        bool idle = false;
        queue.whenIdle ([&] {
            EXPECT_EQ (order.size(), 6u) << "the idle task follows every result";
            idle = true;
        });
        // With 0 threads the results are already in, so the task runs inside whenIdle; with 3 the
        // first job's 150 ms is still pending.
        EXPECT_EQ (idle, threads == 0) << "with no threads each job runs inside add";
        EXPECT_TRUE (vesper::test::pumpMessagesUntil ([&] { return idle; }, 5000));
        EXPECT_EQ (order, (std::vector<int> { 0, 1, 2, 3, 4, 5 }));
        // The job's return value reaches its own callback: even numbers return true, odd ones
        // false.
        EXPECT_EQ (results, (std::vector<bool> { true, false, true, false, true, false }));
        EXPECT_TRUE (queue.isIdle());

        bool atOnce = false;
        queue.whenIdle ([&] { atOnce = true; });
        EXPECT_TRUE (atOnce) << "an idle queue runs the task at once";
    }
}

// No messages are pumped here, so the five results can only have been handed over by waitUntilIdle
// itself.
TEST (EncodeQueueConcurrency, WaitUntilIdleBlocksUntilEveryJobAndHandsTheResultsBack)
{
    EncodeQueue queue (2);
    std::atomic<int> ran { 0 };
    // A plain int is enough, as results arrive on the waiting thread; the count of jobs run is
    // atomic because two workers raise it.
    int handed = 0;
    for (int i = 0; i < 5; ++i)
        queue.add ([&] { sleepMs (20); ++ran; return true; }, [&] (bool) { ++handed; });
    queue.waitUntilIdle();
    EXPECT_EQ (ran.load(), 5);
    EXPECT_EQ (handed, 5);
    EXPECT_TRUE (queue.isIdle());
}

// Destroys the queue with one job running and others waiting, then pumps messages to see whether
// anything still comes back.
TEST (EncodeQueueConcurrency, DestroyedQueueDropsTheWaitingJobsAndHandsNothingBack)
{
    std::atomic<int> begun { 0 }, ended { 0 };
    std::atomic<bool> release { false };
    bool handed = false, idle = false;
    {
        EncodeQueue queue (1);
        for (int i = 0; i < 20; ++i)
            queue.add ([&] {
                ++begun;
                // Holds the only worker in its first job, so the others stay queued until release
                // is set.
                while (! release.load())
                    sleepMs (1);
                sleepMs (30);
                ++ended;
                return true;
            }, [&] (bool) { handed = true; });
        queue.whenIdle ([&] { idle = true; });
        // Without this wait the queue could be destroyed before any job had begun, and the running
        // case would go untested.
        while (begun.load() == 0)
            sleepMs (1);
        release = true; // the first job is running as the queue goes
    }
    EXPECT_EQ (begun.load(), ended.load()) << "a running job is waited for, never cut off";
    // Fewer than 20 begun means that waiting jobs were dropped, not worked off.
    EXPECT_LT (begun.load(), 20);
    vesper::test::pumpMessagesUntil ([] { return false; }, 200);
    EXPECT_FALSE (handed);
    EXPECT_FALSE (idle);
    EXPECT_EQ (begun.load(), ended.load());
}
