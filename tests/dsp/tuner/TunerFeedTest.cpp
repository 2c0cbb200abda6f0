/*
 * Checks the sample ring that links the audio thread to the tuner, then the whole tick that reads
 * from it. The first tests push ramps, whose values reveal each sample's position, and compare the
 * copies taken out. The concurrency tests run one writer thread against copies or full ticks on
 * the test's own thread; the feed is the data they share, and an atomic flag ends the reading
 * loop. The last tests cover the conditions under which updateTuner runs and that it does not
 * allocate once prepared.
 */
#include "dsp/tuner/NeedleTracker.h"
#include "dsp/tuner/StrobeTracker.h"
#include "dsp/tuner/TunerFeed.h"
#include "dsp/tuner/TunerUpdate.h"

#include "tests/support/AllocationGuard.h"
#include "tests/support/TunerSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <numeric>
#include <thread>

using namespace meridian;

namespace
{
// Sample i holds first + i. Floats represent whole numbers exactly up to 2^24, so the values used
// here can be compared for equality.
std::vector<float> ramp (std::size_t n, float first)
{
    std::vector<float> values (n);
    std::iota (values.begin(), values.end(), first);
    return values;
}
} // namespace

TEST (TunerFeed, KeepsTheNewestSamplesOldestFirstAcrossTheWrap)
{
    auto feed = std::make_unique<TunerFeed>();
    EXPECT_FALSE (feed->hasData());

    const auto first = ramp (30000, 1.0f);
    const auto second = ramp (5000, 30001.0f);
    // push is called from the audio thread, where an allocation could block, so both the plain
    // write and the one that wraps are checked.
    EXPECT_NO_ALLOCATION (feed->push (first.data(), static_cast<int> (first.size())));
    EXPECT_NO_ALLOCATION (feed->push (second.data(), static_cast<int> (second.size())));
    EXPECT_TRUE (feed->hasData());
    EXPECT_EQ (feed->totalWritten(), 35000u);
    EXPECT_EQ (feed->pendingTotal(), 35000u);

    std::vector<float> snapshot (TunerFeed::ringSize);
    ASSERT_TRUE (feed->copySnapshot (snapshot.data()));
    // The ring holds 32768 samples, so after 35000 the oldest one kept has the value 35000 - 32768
    // + 1 = 2233.
    EXPECT_EQ (snapshot.front(), 35000.0f - TunerFeed::ringSize + 1.0f);
    EXPECT_EQ (snapshot.back(), 35000.0f);
    for (std::size_t i = 1; i < snapshot.size(); ++i)
        ASSERT_EQ (snapshot[i], snapshot[i - 1] + 1.0f) << i;
    // sampleAt takes a position counted from the first sample ever pushed, not a ring index.
    // Positions start at 0 and the ramp at 1, so position 34999 holds 35000.
    EXPECT_EQ (feed->sampleAt (34999u), 35000.0f);
}

TEST (TunerFeed, TheNewestSamplesAreTheSnapshotsEnd)
{
    auto feed = std::make_unique<TunerFeed>();
    const auto first = ramp (30000, 1.0f);
    const auto second = ramp (5000, 30001.0f);
    feed->push (first.data(), static_cast<int> (first.size()));
    feed->push (second.data(), static_cast<int> (second.size())); // the write index is now 2232
    std::vector<float> snapshot (TunerFeed::ringSize);
    ASSERT_TRUE (feed->copySnapshot (snapshot.data()));

    // With the write index at 2232, a count of 2232 is the longest copy that lies in one piece at
    // the ring's start; 2233 is the first that must also take a sample from its end.
    for (const int count : { 0, 1, 2232, 2233, 14688, TunerFeed::ringSize - 1, TunerFeed::ringSize })
    {
        // The extra element is a guard: the ramps hold only positive values, so a -1 that survives
        // proves that nothing was written past count.
        std::vector<float> newest (static_cast<std::size_t> (count) + 1, -1.0f);
        ASSERT_TRUE (feed->copyNewest (newest.data(), count));
        EXPECT_TRUE (std::equal (snapshot.end() - count, snapshot.end(), newest.begin())) << count;
        EXPECT_EQ (newest.back(), -1.0f) << "wrote past " << count;
    }
    std::vector<float> clamped (2, -1.0f);
    // A negative count is treated as zero: the call succeeds and writes nothing.
    ASSERT_TRUE (feed->copyNewest (clamped.data(), -5));
    EXPECT_EQ (clamped.front(), -1.0f);
}

TEST (TunerFeed, ABlockLongerThanTheRingKeepsItsNewestSamples)
{
    auto feed = std::make_unique<TunerFeed>();
    const auto small = ramp (100, 1.0f);
    const auto huge = ramp (40000, 101.0f);
    feed->push (small.data(), 100);
    feed->push (huge.data(), 40000);
    // A null block and an empty block are both ignored, and neither adds to the total, which stays
    // at 100 + 40000.
    feed->push (nullptr, 10);
    feed->push (small.data(), 0);
    EXPECT_EQ (feed->totalWritten(), 40100u);

    std::vector<float> snapshot (TunerFeed::ringSize);
    ASSERT_TRUE (feed->copySnapshot (snapshot.data()));
    EXPECT_EQ (snapshot.back(), 40100.0f);
    // The total counts all 40100 samples although only the newest 32768 remain, which start at the
    // value 7333.
    EXPECT_EQ (snapshot.front(), 40100.0f - TunerFeed::ringSize + 1.0f);
    EXPECT_EQ (feed->sampleAt (40099u), 40100.0f);
}

// The audio thread writes while the message thread copies: a copy reported whole holds
// consecutive samples only. Built with ThreadSanitizer in CI.
TEST (TunerConcurrency, SnapshotsReportedWholeAreNeverTorn)
{
    auto feed = std::make_unique<TunerFeed>();
    std::atomic<bool> isDone { false };
    std::thread writer ([&]
    {
        std::vector<float> block (64);
        float next = 1.0f;
        for (int b = 0; b < 20000; ++b)
        {
            for (auto& x : block)
            {
                x = next;
                // The writer sends 1,280,000 samples, so the pattern wraps once. Wrapping at a
                // million keeps every value far below 2^24, where adding 1 to a float would stop
                // being exact.
                next = next >= 1.0e6f ? 1.0f : next + 1.0f;
            }
            feed->push (block.data(), 64);
            std::this_thread::yield(); // an audio thread leaves room between its blocks
        }
        isDone = true;
    });

    std::vector<float> snapshot (TunerFeed::ringSize);
    int copies = 0;
    // ASSERT_EQ returns only from this lambda, so after a failure the test still reaches join.
    // Destroying a thread that is still joinable would terminate the process.
    auto checkWhole = [&snapshot, &copies]
    {
        for (std::size_t i = 1; i < snapshot.size(); ++i)
        {
            const float previous = snapshot[i - 1], current = snapshot[i];
            if (previous == 0.0f || (previous == 1.0e6f && current == 1.0f))
                continue; // not yet written, or the pattern's own wrap
            ASSERT_EQ (current, previous + 1.0f) << "torn at " << i << " of copy " << copies;
        }
    };
    while (! isDone)
    {
        ++copies;
        // A copy may fail while the writer is moving; it is then skipped, since only copies
        // reported whole promise consecutive samples.
        if (feed->copySnapshot (snapshot.data()))
            checkWhole();
    }
    writer.join();
    // With the writer gone a copy is always whole, however busy the machine was before.
    ASSERT_TRUE (feed->copySnapshot (snapshot.data()));
    // By now far more samples than the ring holds have been written, so this snapshot contains no
    // unwritten zeros.
    checkWhole();
}

// The whole tick against a live writer: the needle and the strobe read a 3-cent-sharp A4
// while blocks arrive about as fast as a device delivers them.
TEST (TunerConcurrency, TunerTicksReadTheToneWhileTheAudioThreadWrites)
{
    constexpr double rate = 48000.0;
    const double hz = vesper::test::noteHz (69.03);
    const auto tone = vesper::test::pureTone (hz, rate, 2.5, 0.1, 0.0);

    auto feed = std::make_unique<TunerFeed>();
    auto needle = std::make_unique<NeedleTracker>();
    auto strobe = std::make_unique<StrobeTracker>();
    std::atomic<float> tunerOn { 1.0f };

    std::atomic<bool> isDone { false };
    std::thread writer ([&]
    {
        auto next = std::chrono::steady_clock::now();
        // Only whole blocks are sent: 468 of them from 120000 samples, leaving the last 192 out.
        for (std::size_t start = 0; start + 256 <= tone.size(); start += 256)
        {
            feed->push (tone.data() + start, 256);
            // 256 samples at 48 kHz last 5333 microseconds. Adding to the planned time rather than
            // the time of waking lets a late block be caught up, so delays do not pile up.
            next += std::chrono::microseconds (5333);
            std::this_thread::sleep_until (next);
        }
        isDone = true;
    });

    TunerTick tick;
    tick.sampleRate = rate;
    tick.isEditorOpen = true;
    // The tick stores a pointer, so the atomic must outlive the loop below.
    tick.tunerOn = &tunerOn;
    tick.displayMode = 1;
    const auto start = std::chrono::steady_clock::now();
    while (! isDone)
    {
        // The tick's clock follows real time, as the writer does, so the trackers' millisecond
        // limits, such as the needle's 700 ms hold, match the audio that has arrived.
        tick.nowMs = 1000u + static_cast<std::uint32_t> (std::chrono::duration_cast<std::chrono::milliseconds> (
                                                               std::chrono::steady_clock::now() - start).count());
        updateTuner (tick, *feed, *needle, *strobe);
        std::this_thread::sleep_for (std::chrono::milliseconds (33));
    }
    writer.join();

    EXPECT_NEAR (vesper::test::centsBetween (needle->frequencyHz, hz), 0.0, 0.05);
    EXPECT_EQ (strobe->targetNote, 69);
    const double strobeCents = 1200.0 * std::log2 (1.0 + strobe->harmonics[0].driftRate / 440.0);
    EXPECT_NEAR (strobeCents, 3.0, 0.3);
}

TEST (TunerUpdate, ATickAfterPreparationAllocatesNothing)
{
    vesper::test::TunerRig rig (48000.0);
    rig.tick.displayMode = 1;
    // These ticks do the preparation, which is allowed to allocate, before the guarded call.
    rig.run (vesper::test::pluckedString (110.0, 48000.0, 1.0, 0.1));

    const auto more = vesper::test::pluckedString (110.0, 48000.0, 0.1, 0.0);
    rig.feed->push (more.data(), static_cast<int> (more.size()));
    // The rig's run is bypassed here, so the samples are pushed and the clock moved on by hand.
    // Only updateTuner itself falls under the guard.
    rig.tick.nowMs += 33;
    EXPECT_NO_ALLOCATION (updateTuner (rig.tick, *rig.feed, *rig.needle, *rig.strobe));
    EXPECT_GT (rig.needle->frequencyHz, 0.0f);
}

TEST (TunerUpdate, RunsOnlyWithAnEditorOpenAndTheTunerSwitchedOn)
{
    struct Case
    {
        const char* name;
        bool isEditorOpen;
        float tunerOn, presence;
        bool hasSwitches;
        bool runs;
    };
    // In the first row both values are 0 but are never connected, so missing switches must count
    // as on. A presence of 0.5 must count as absent.
    const Case cases[] {
        { "editor open, no switches in the product", true, 0, 0, false, true },
        { "editor closed", false, 1, 1, true, false },
        { "tuner off", true, 0, 1, true, false },
        { "stage absent", true, 1, 0.5f, true, false },
        { "all on", true, 1, 1, true, true },
    };
    const auto tone = vesper::test::pureTone (110.0, 48000.0, 0.6, 0.1, 0.0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        vesper::test::TunerRig rig (48000.0);
        std::atomic<float> tunerOn { c.tunerOn }, presence { c.presence };
        rig.tick.isEditorOpen = c.isEditorOpen;
        rig.tick.displayMode = 1;
        if (c.hasSwitches)
        {
            rig.tick.tunerOn = &tunerOn;
            rig.tick.presence = &presence;
        }
        rig.run (tone);
        EXPECT_EQ (rig.needle->frequencyHz > 0.0f, c.runs);
        // A refused tick leaves the needle unprepared, so the switches also decide whether
        // preparation takes place.
        EXPECT_EQ (rig.needle->preparedRate > 0.0, c.runs);
        // The strobe reads active in every row, refused or not; the pending reset is what tells
        // the two apart.
        EXPECT_EQ (rig.strobe->active, 1);
        EXPECT_EQ (rig.strobe->resetPending, c.runs ? 0 : 1);
    }
}
