/*
 * Exercises the cabinet slots of the channel engine through a complete AmpProcessor: slot texts
 * and labels, picks, edits, and what is heard while a pick renders. A pick opens a request at
 * once, but its result is applied through messages, so the tests pump the message loop until the
 * tree or the installed response changes. The tree property read by cabFrom names the cabinet that
 * was fully applied, while currentCabinetText already counts an open request. The last test runs
 * audio on a second thread and counts its heap calls.
 */
#include "cabinets/catalogue/BuiltinCabs.h"
#include "cabinets/document/CabinetWriter.h"
#include "processor/AmpProcessor.h"
#include "processor/channels/ChannelEngine.h"
#include "resources/ChannelTreeKeys.h"
#include "resources/ParameterIds.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/BlockDevices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

using namespace meridian;

namespace
{
// The cast to a reference throws std::bad_cast if the processor runs another kind of engine, so a
// wrong setup ends the test instead of going on with a null pointer.
channels::Engine& engineOf (AmpProcessor& p) { return dynamic_cast<channels::Engine&> (*p.getEngine()); }

juce::String builtinText (std::size_t row)
{
    // An index past the catalogue throws in at(). A cabinet that cannot be written as text gives
    // an empty string instead.
    const auto text = cabir::toText (cabir::builtinCabs (cabir::guitarCatalogue).at (row).state);
    return juce::String (text.value_or (std::string()));
}

juce::String cabFrom (AmpProcessor& p) { return p.parameterState().state.getProperty (keys::cabIrFrom).toString(); }
} // namespace

TEST (ChannelCabinetSlots, TheTwelveSlotsAreTheGuitarCataloguesCabinets)
{
    AmpProcessor p (vesperProduct());
    auto& ch = engineOf (p).channels;
    ASSERT_EQ (ch.def.cabinetSlots.size(), 12u);
    for (int slot = 0; slot < 12; ++slot)
    {
        SCOPED_TRACE (slot);
        EXPECT_EQ (ch.cabinetSlotText (slot), builtinText (static_cast<std::size_t> (slot)));
        EXPECT_TRUE (ch.cabinetSlotLabel (slot).isNotEmpty());
    }
    // 12 is the first index past the table and -1 the last one before it. Both give an empty text
    // rather than the nearest slot, unlike the active slot, which is clamped.
    EXPECT_TRUE (ch.cabinetSlotText (12).isEmpty());
    EXPECT_TRUE (ch.cabinetSlotText (-1).isEmpty());
    EXPECT_TRUE (ch.cabinetSlotLabel (-1).isEmpty());
}

TEST (ChannelCabinetSlots, TheActiveSlotIsClampedToTheTable)
{
    AmpProcessor p (vesperProduct());
    auto& ch = engineOf (p).channels;
    EXPECT_EQ (ch.activeCabinetSlot(), 0);
    for (const auto& [stored, expected] : { std::pair { 99, 11 }, std::pair { -3, 0 }, std::pair { 5, 5 } })
    {
        // Written straight into the tree, past the slot functions, the way a stored state could
        // bring it in. Reading has to clamp: 99 becomes 11, the last slot, and -3 becomes 0.
        ch.channelTree().setProperty (keys::cabinetSlot, stored, nullptr);
        EXPECT_EQ (ch.activeCabinetSlot(), expected) << stored;
    }
}

// The construction asks for slot 0's cabinet; three picks in quick succession leave only the last.
TEST (ChannelCabinetSlots, QuickSuccessiveSlotPicksLeaveTheLastInTheState)
{
    AmpProcessor p (vesperProduct());
    auto& ch = engineOf (p).channels;
    EXPECT_EQ (ch.currentCabinetText(), builtinText (0)) << "the channel's slot is asked for at construction";
    ch.selectCabinetSlot (3);
    ch.selectCabinetSlot (6);
    ch.selectCabinetSlot (9);
    EXPECT_EQ (ch.currentCabinetText(), builtinText (9)) << "an open request counts as the current cabinet";
    // Without pumping, the completions would not be delivered and the tree would keep its old
    // text. The time limit only bounds a slow render; the wait ends as soon as the text matches.
    ASSERT_TRUE (vesper::test::pumpMessagesUntil ([&] { return cabFrom (p) == builtinText (9); }, 60000));
    // The condition is never true, so this pumps for the full 300 ms and gives a late result the
    // chance to overwrite slot 9.
    vesper::test::pumpMessagesUntil ([] { return false; }, 300); // late results for older picks are dropped
    EXPECT_EQ (cabFrom (p), builtinText (9));
    EXPECT_TRUE (p.parameterState().state.getProperty (keys::cabIrUser).toString().isNotEmpty());
    EXPECT_EQ (ch.activeCabinetSlot(), 9);
    EXPECT_EQ (ch.currentCabinetText(), builtinText (9));
}

TEST (ChannelCabinetSlots, RequestsThatCannotOrNeedNotRenderAreNotMade)
{
    AmpProcessor p (vesperProduct());
    auto& ch = engineOf (p).channels;
    // No message has been pumped yet, so this text comes from the request opened at construction.
    // Text that does not parse and empty text must both leave that request in place.
    const auto before = ch.currentCabinetText();
    ch.requestCabinet ("not a cabinet [");
    ch.requestCabinet ({});
    EXPECT_EQ (ch.currentCabinetText(), before);
    ch.forgetCabinetRequest();
    EXPECT_NE (ch.currentCabinetText(), before) << "a forgotten request no longer counts";
}

TEST (ChannelCabinetSlots, AnEditedDescriptionIsRememberedPerSlot)
{
    AmpProcessor p (vesperProduct());
    auto& engine = engineOf (p);
    auto& ch = engine.channels;
    // The text of row 7 serves as the edit because it parses as a cabinet and is easy to tell from
    // what slots 2 and 3 hold at the start.
    const auto edited = builtinText (7);
    EXPECT_FALSE (ch.editCabinetSlot (2, "not a cabinet ["));
    EXPECT_FALSE (ch.editCabinetSlot (12, edited));
    ASSERT_TRUE (ch.editCabinetSlot (2, edited));
    EXPECT_EQ (ch.cabinetSlotText (2), edited);
    EXPECT_EQ (ch.cabinetSlotText (3), builtinText (3)) << "other slots keep their cabinets";
    ch.selectCabinetSlot (2);
    EXPECT_EQ (ch.currentCabinetText(), edited);
    engine.selectChannel (1);
    EXPECT_EQ (ch.cabinetSlotText (2), edited) << "the edit belongs to the slot, not the channel";

    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    AmpProcessor q (vesperProduct());
    q.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    // The restore may still be pending when setStateInformation returns, so messages are pumped
    // until it is finished, for five seconds at most, before the slot is read.
    vesper::test::pumpMessagesUntil ([&q] { return ! q.isRestorePending(); }, 5000);
    EXPECT_EQ (engineOf (q).channels.cabinetSlotText (2), edited);
}

// The processor's own timer runs while messages are pumped: the pick's short render reaches the
// cabinet stage first (the tree still names the old cabinet), then the full render replaces it.
TEST (ChannelCabinetSlots, APickPlaysItsPreviewFirstAndThenTheFullRender)
{
    AmpProcessor p (vesperProduct());
    p.prepareToPlay (48000.0, 64);
    auto& ch = engineOf (p).channels;
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    // The fixed seed gives the same noise on every run, so the levels measured below do not vary
    // with the input.
    juce::Random random (7);
    // Plays noise between -0.2 and 0.2 on both channels and returns the RMS of the left output
    // over all blocks * 64 samples. Other helpers also call it just to keep the audio going.
    auto playedRms = [&] (int blocks)
    {
        double sum = 0.0;
        for (int b = 0; b < blocks; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 64; ++i)
                    buffer.setSample (c, i, 0.2f * (random.nextFloat() * 2.0f - 1.0f));
            p.processBlock (buffer, midi);
            for (int i = 0; i < 64; ++i)
                sum += static_cast<double> (buffer.getSample (0, i)) * buffer.getSample (0, i);
        }
        return std::sqrt (sum / (blocks * 64));
    };
    auto installed = [&p] { return p.cabinetResponse(); };
    // Messages (the timer's ticks, the renders' completions) interleaved with audio blocks.
    auto playUntil = [&] (const std::function<bool()>& done, int timeoutMs)
    {
        // Each check of the condition first plays one block. Audio and messages thus take turns on
        // this one thread, and the cabinet stage can take up a new response while the test waits.
        return vesper::test::pumpMessagesUntil ([&]
        {
            (void) playedRms (1);
            return done();
        }, timeoutMs);
    };

    ASSERT_TRUE (playUntil ([&] { return cabFrom (p) == builtinText (0); }, 60000));
    (void) playUntil ([] { return false; }, 300); // a few ticks: the drawn cabinet is installed
    ASSERT_FALSE (installed().isWaiting);
    // Taken only once the drawn cabinet is installed and no longer waiting. An earlier hash could
    // change because of that cabinet and be mistaken for the preview of slot 4.
    const auto old = installed().samplesHash;

    ch.selectCabinetSlot (4);
    ASSERT_TRUE (playUntil ([&] { return installed().samplesHash != old; }, 60000)) << "the short render reaches the cabinet stage";
    const auto preview = installed().samplesHash;
    EXPECT_EQ (cabFrom (p), builtinText (0)) << "a preview leaves the tree alone";
    // Ends on either of two events: the convolver has taken the preview, or the full render has
    // reached the tree. The next check then tells which came first.
    ASSERT_TRUE (playUntil ([&] { return ! installed().isWaiting || cabFrom (p) != builtinText (0); }, 1000));
    EXPECT_EQ (cabFrom (p), builtinText (0)) << "the convolver took the preview before the full render came";
    EXPECT_GT (playedRms (40), 1e-4) << "the preview plays, not silence";

    ASSERT_TRUE (playUntil ([&] { return cabFrom (p) == builtinText (4); }, 60000));
    // Both conditions are needed: a new hash alone shows that the full render was handed over, not
    // that the convolver has taken it.
    ASSERT_TRUE (playUntil ([&] { return installed().samplesHash != preview && ! installed().isWaiting; }, 2000))
        << "the full render replaces the preview";
    EXPECT_NE (installed().samplesHash, old);
    EXPECT_GT (playedRms (40), 1e-4);
}

TEST (ChannelConcurrency, SwitchesAndSlotPicksWhileAudioRunsAllocateNothingOnTheAudioThread)
{
    AmpProcessor p (vesperProduct());
    p.prepareToPlay (48000.0, 128);
    auto& engine = engineOf (p);
    std::atomic<bool> stop { false };
    std::atomic<std::int64_t> heapCalls { 0 };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;
        while (! stop.load())
        {
            for (int i = 0; i < 128; ++i)
                buffer.setSample (0, i, 0.1f * std::sin (0.05f * static_cast<float> (i))), buffer.setSample (1, i, 0.0f);
            {
                // The check lives in its own scope around processBlock, so filling the buffer and
                // sleeping are not counted. Frees count as well as allocations, since releasing
                // memory is also a heap call.
                vesper::test::ScopedAllocationCheck check;
                p.processBlock (buffer, midi);
                heapCalls += check.allocations() + check.frees();
            }
            ++blocks;
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });
    for (int step = 0; step < 24; ++step)
    {
        // The channels go round 0 to 3, and steps 0, 6, 12 and 18 also pick slots 0 to 3. The last
        // step is 23, and 23 % 4 = 3 is the channel expected at the end.
        engine.selectChannel (step % 4);
        if (step % 6 == 0)
            engine.channels.selectCabinetSlot (step / 6);
        vesper::test::pumpMessagesUntil ([] { return false; }, 20);
    }
    engine.channels.selectCabinetSlot (5);
    vesper::test::pumpMessagesUntil ([&] { return cabFrom (p) == builtinText (5); }, 30000);
    // The thread is stopped and joined before the counters are read, so no block is still adding
    // to them, and before the processor it uses is destroyed.
    stop = true;
    audio.join();
    EXPECT_EQ (heapCalls.load(), 0);
    EXPECT_GT (blocks.load(), 20);
    EXPECT_EQ (engine.channels.activeChannel(), 3);
    EXPECT_EQ (cabFrom (p), builtinText (5));
}
