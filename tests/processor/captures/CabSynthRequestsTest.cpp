/*
 * Drives CabSynthRequests against a real AmpProcessor and checks which synthesis results reach the
 * processor's state. A request starts a background job, and the job hands its completion to a
 * poster. HeldCompletions stands in for the message queue: it stores the completions until the
 * test thread runs them, so a test decides what happens between a job's end and its result being
 * applied, and in which order results land. Request serials and the cab_ir_ properties of the
 * parameter tree then show what was applied or dropped.
 */
#include "processor/AmpProcessor.h"
#include "processor/captures/CabSynthRequests.h"
#include "cabinets/catalogue/BuiltinCabs.h"
#include "cabinets/document/CabinetText.h"
#include "cabinets/document/CabinetWriter.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/ProductWithoutChannels.h"
#include "resources/ParameterIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

using namespace meridian;
using cabir::synth::CabSynthResult;

namespace
{
/** Completions of the synthesis jobs, held until the test thread (the message thread) runs
    them, in the order posted or newest first. */
class HeldCompletions
{
public:
    cabir::synth::PostCompletion poster()
    {
        // The returned function keeps a pointer to this object, so the object has to outlive the
        // jobs that call it. The tests declare it before the CabSynthRequests, which is therefore
        // destroyed first.
        return [this] (std::function<void()> completion)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            waiting.push_back (std::move (completion));
            // Counts completions over the object's whole life and is not lowered by runAll. After
            // two have been run, waitFor (3) therefore waits for one more, not for three.
            ++posted;
            arrived.notify_all();
        };
    }

    /** Waits until `count` completions were posted in all; false after a minute. */
    bool waitFor (int count)
    {
        std::unique_lock<std::mutex> lock (mutex);
        // The predicate is tested under the lock before the first wait, so a completion posted
        // before this call is not missed and the wait returns at once.
        return arrived.wait_for (lock, std::chrono::minutes (1), [&] { return posted >= count; });
    }

    void runAll (bool newestFirst = false)
    {
        // The queue is swapped out under the lock and run without it. A completion that led to
        // another post would otherwise lock the mutex twice on one thread. Whatever arrives
        // meanwhile stays for the next runAll.
        std::deque<std::function<void()>> taken;
        {
            const std::lock_guard<std::mutex> lock (mutex);
            taken.swap (waiting);
        }
        if (newestFirst)
            std::reverse (taken.begin(), taken.end());
        for (auto& completion : taken)
            completion();
    }

    int postedCount()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return posted;
    }

private:
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<std::function<void()>> waiting;
    int posted = 0;
};

/** A cheap request: one microphone in front of one 10-inch driver. */
cabir::State smallCab (const char* box = "1x10-open", double distance = 0.05)
{
    cabir::State s;
    s.box = box;
    s.micA.distance = distance;
    return s;
}

juce::String treeText (AmpProcessor& p, const char* id) { return p.parameterState().state.getProperty (id).toString(); }

CabSynthResult fakeResult (float first)
{
    // The first sample makes the WAV bytes differ between calls. The tests compute the response
    // key from those bytes, so different samples are meant to give different keys.
    return { std::make_shared<const juce::MemoryBlock> (cabir::synth::writeWav24 ({ first, 0.25f, 0.125f })), nullptr };
}
} // namespace

TEST (CabSynthRequestsConcurrency, AFullResultBecomesTheUserCabinetAndPlaysWithoutAudioAllocation)
{
    AmpProcessor p (vesper::test::productWithoutChannels());
    p.parameterState().getParameter (ids::limiterOn)->setValueNotifyingHost (0.0f);
    p.prepareToPlay (48000.0, 480);
    ASSERT_TRUE (p.isCabinetMissing());   // no factory responses on this machine: muted
    HeldCompletions held;
    CabSynthRequests requests (p, held.poster());
    const auto state = smallCab();
    EXPECT_FALSE (requests.isRendering());
    requests.requestCabSynth (state, false);
    EXPECT_TRUE (requests.isRendering());

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 480);
    // Plays one block with a single impulse at sample 10 of both channels. Only processBlock is
    // inside the allocation check. The buffer is captured by reference, so the output of the last
    // call can still be measured afterwards.
    auto run = [&] (float impulse)
    {
        buffer.clear();
        buffer.setSample (0, 10, impulse);
        buffer.setSample (1, 10, impulse);
        EXPECT_NO_ALLOCATION (p.processBlock (buffer, midi));
    };
    // Stops at the first posted completion and after 50 blocks at the latest, so a slow render
    // does not keep this loop going; the wait that follows covers the rest.
    for (int i = 0; i < 50 && held.postedCount() == 0; ++i)
        run (0.5f);   // the audio thread keeps running while the job renders
    ASSERT_TRUE (held.waitFor (1));
    held.runAll();
    // Polls for up to 6000 x 10 ms, one minute, because isRendering may still be true when the
    // completion has already been posted.
    for (int i = 0; i < 6000 && requests.isRendering(); ++i)   // the job ends just after it posts
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    EXPECT_FALSE (requests.isRendering());

    const auto key = treeText (p, "cab_ir_user");
    ASSERT_TRUE (key.isNotEmpty());
    const auto* bytes = p.getIrStore().find (key);
    ASSERT_NE (bytes, nullptr);
    EXPECT_EQ (juce::String (static_cast<const char*> (bytes->getData()), 4), "RIFF");
    EXPECT_EQ (treeText (p, "cab_ir_name"), "1x10-open");
    // The stored description has to parse back into a cabinet with the requested box, not merely
    // be present.
    const auto described = cabir::fromText (treeText (p, "cab_ir_from").toStdString());
    ASSERT_TRUE (described.has_value());
    EXPECT_EQ (described->box, state.box);
    EXPECT_EQ (requests.appliedSerial(), 1);

    p.applySettings();   // the timer's pass loads the named response into the cabinet slot
    EXPECT_FALSE (p.isCabinetMissing());
    // 20 blocks of 480 samples are 9600 samples, or 200 ms at 48 kHz. They are silent, so what is
    // measured afterwards comes from the last impulse.
    for (int i = 0; i < 20; ++i)   // past the mute's release and the convolver's crossfade
        run (0.0f);
    run (1.0f);
    EXPECT_GT (buffer.getMagnitude (0, 0, 480), 0.01f);
}

TEST (CabSynthRequestsConcurrency, OnlyTheNewestOfOverlappingRequestsIsApplied)
{
    AmpProcessor p (vesperProduct());
    HeldCompletions held;
    CabSynthRequests requests (p, held.poster());
    // The first request has to be the slow one: it should still be rendering when the next two
    // arrive, so that the second waits behind it and is already outdated when its turn comes.
    const auto& slow = cabir::builtinCabs (cabir::guitarCatalogue).front();   // a pair of 4x12 microphones
    requests.requestCabSynth (slow.state, false);
    std::this_thread::sleep_for (std::chrono::milliseconds (50));   // its job is rendering
    requests.requestCabSynth (smallCab ("1x12-open"), false);
    requests.requestCabSynth (smallCab ("2x10-open"), false);
    EXPECT_EQ (requests.requestSerial(), 3);

    // Three requests give two completions, from the first job and the third. Both must be held
    // before runAll, or there would be nothing to reverse.
    ASSERT_TRUE (held.waitFor (2));
    held.runAll (true);   // the newest lands first; the first result, now stale, after it
    EXPECT_EQ (treeText (p, "cab_ir_name"), "2x10-open");
    EXPECT_EQ (requests.appliedSerial(), 3);
    // The middle job found a newer request when it started and rendered nothing.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_EQ (held.postedCount(), 2);
}

TEST (CabSynthRequestsConcurrency, AQuickPreviewNeverOverwritesANewerResultAndLeavesTheStateAlone)
{
    AmpProcessor p (vesperProduct());
    p.prepareToPlay (48000.0, 256);
    HeldCompletions held;
    CabSynthRequests requests (p, held.poster());
    requests.requestCabSynth (smallCab ("1x10-open"), true);
    // Waiting here lets the preview finish before the full request is made. Both results then
    // exist, and only the order of their completions decides: serial 2 lands first and serial 1
    // must not replace it.
    ASSERT_TRUE (held.waitFor (1));
    requests.requestCabSynth (smallCab ("1x12-open"), false);
    ASSERT_TRUE (held.waitFor (2));
    held.runAll (true);   // the full result lands first, the older preview after it
    EXPECT_EQ (requests.appliedSerial(), 2);
    EXPECT_EQ (treeText (p, "cab_ir_name"), "1x12-open");

    // The key is kept to show that the next preview, although newer and applied as serial 3,
    // leaves the named response and its name in the tree unchanged.
    const auto named = treeText (p, "cab_ir_user");
    requests.requestCabSynth (smallCab ("1x10-open", 0.1), true);
    ASSERT_TRUE (held.waitFor (3));
    held.runAll();
    EXPECT_EQ (requests.appliedSerial(), 3);   // a newer preview is applied ...
    EXPECT_EQ (treeText (p, "cab_ir_user"), named);   // ... to the slot only
    EXPECT_EQ (treeText (p, "cab_ir_name"), "1x12-open");
}

TEST (CabSynthRequestsConcurrency, AResultForAStateReplacedMeanwhileIsDropped)
{
    AmpProcessor p (vesper::test::productWithoutChannels());
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    HeldCompletions held;
    CabSynthRequests requests (p, held.poster());
    requests.requestCabSynth (smallCab(), false);
    ASSERT_TRUE (held.waitFor (1));
    // The restore falls between the job's post and its completion. No newer request was made, so
    // the serial alone would not mark the result as stale; the replaced state has to do that.
    p.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));   // restored on this thread
    held.runAll();
    EXPECT_TRUE (treeText (p, "cab_ir_user").isEmpty());
    EXPECT_EQ (requests.appliedSerial(), 0);
}

TEST (CabSynthRequestsConcurrency, ADrawnCabinetIsLookedUpFirstAndAppliedOnlyToTheStateThatAskedForIt)
{
    // The two change flags say what happens to the tree after the job has posted and before its
    // completion runs; applied says whether the drawn cabinet may still be written.
    struct Case
    {
        const char* name;
        bool changeFrom;
        bool chooseUserResponse;
        bool applied;
    };
    const Case cases[] = {
        { "still asked for", false, false, true },
        { "another description meanwhile", true, false, false },
        { "a user response meanwhile", false, true, false },
    };
    int number = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AmpProcessor p (vesperProduct());
        auto& history = p.getHistory();
        // A text of its own for each case keeps one case from finding the result another has
        // stored under the same text.
        const auto text = "drawn-once test " + juce::String (++number);
        const auto cached = fakeResult (0.5f + 0.1f * static_cast<float> (number));
        (void) cabir::synth::drawnCabCache (text, &cached);   // stands for an earlier render
        p.parameterState().state.setProperty ("cab_ir_from", text, nullptr);
        // The order matters: the description is set first, then committed, and only then is the
        // revision taken as the baseline. What moves the revision after this point can only come
        // from the request.
        history.commitPending();
        history.baselineRevision = history.revision;

        HeldCompletions held;
        CabSynthRequests requests (p, held.poster());
        requests.requestDrawnOnce (smallCab(), text);
        ASSERT_TRUE (held.waitFor (1));
        if (c.changeFrom)
            p.parameterState().state.setProperty ("cab_ir_from", "something else", nullptr);
        if (c.chooseUserResponse)
            p.parameterState().state.setProperty ("cab_ir_user", "0000000000000000-3", nullptr);
        held.runAll();

        const auto expectedKey = userIrKey (cached.wav->getData(), cached.wav->getSize());
        // Compares two truth values, so one line covers both outcomes: the key must match when the
        // result is applied and must differ when it is dropped.
        EXPECT_EQ (treeText (p, "cab_ir_user") == expectedKey, c.applied);
        if (c.applied)
        {
            EXPECT_EQ (treeText (p, "cab_ir_name"), "1x10-open");
            EXPECT_EQ (history.revision, history.baselineRevision);   // an unedited workspace stays unedited
        }
    }
}

TEST (CabSynthRequestsConcurrency, ADrawnCabinetRendersOnceAndIsCachedByItsText)
{
    AmpProcessor p (vesperProduct());
    const auto state = smallCab ("1x12-open", 0.07);
    const auto text = juce::String (cabir::toText (state).value());
    p.parameterState().state.setProperty ("cab_ir_from", text, nullptr);
    HeldCompletions held;
    CabSynthRequests requests (p, held.poster());
    requests.requestDrawnOnce (state, text);
    ASSERT_TRUE (held.waitFor (1));
    held.runAll();
    // With a null second argument the call only looks the text up; the case test above passes a
    // result to store one. A hit here shows that the request filled the cache itself.
    const auto cached = cabir::synth::drawnCabCache (text, nullptr);
    ASSERT_NE (cached.wav, nullptr);
    EXPECT_EQ (treeText (p, "cab_ir_user"), userIrKey (cached.wav->getData(), cached.wav->getSize()));
    EXPECT_EQ (treeText (p, "cab_ir_from"), text);
}

TEST (CabSynthRequestsConcurrency, DestroyingTheOwnerWhileAJobRendersIsSafe)
{
    {
        AmpProcessor p (vesperProduct());
        HeldCompletions held;
        // Held by pointer so that it can be destroyed before the processor and the held
        // completions, which are both used afterwards.
        auto requests = std::make_unique<CabSynthRequests> (p, held.poster());
        requests->requestCabSynth (smallCab(), false);
        requests->requestDrawnOnce (smallCab ("1x12-open"), "never drawn");
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        requests.reset();   // drops the queued job, waits for the rendering one
        held.runAll();      // a completion whose owner is gone does nothing
        EXPECT_TRUE (treeText (p, "cab_ir_user").isEmpty());
    }

    // The processor's own requests: its completions go to the message queue and find it gone.
    for (const int delayMs : { 0, 5, 40 })
    {
        // The delays change how far the two jobs get before the processor goes away. Nothing is
        // expected of the results; the test passes if destruction neither crashes nor hangs.
        auto p = std::make_unique<AmpProcessor> (vesperProduct());
        p->requestCabSynth (smallCab(), false);
        p->requestCabSynth (smallCab ("1x12-open"), true);
        std::this_thread::sleep_for (std::chrono::milliseconds (delayMs));
        p.reset();
    }
}
