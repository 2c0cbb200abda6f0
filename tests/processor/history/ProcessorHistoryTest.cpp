/*
 * Drives a real processor's undo history by hand and checks its step limit, its separate registers
 * and the repair of an incomplete state. The rig changes the delay mix, then runs engine polls and
 * history ticks until the change has become an undo step. Tests read the result from the parameter
 * value, the slot's undo and redo lists, and the revision.
 */
#include "processor/AmpProcessor.h"
#include "processor/channels/ChannelEngine.h"
#include "resources/ParameterIds.h"

#include <gtest/gtest.h>

using namespace meridian;

namespace
{
// The processor's own history, with its timer's work done by hand.
struct HistoryRig
{
    // Must stay the first member: the two references below are initialised from it.
    AmpProcessor p { vesperProduct() };
    WorkspaceHistory& history = p.getHistory();
    juce::RangedAudioParameter& mix = *p.parameterState().getParameter (ids::delayMix);
    int changes = 0;

    HistoryRig() { history.onChanged = [this] { ++changes; }; }
    float value() const { return mix.convertFrom0to1 (mix.getValue()); }
    // The default of 13 rounds is enough for one parameter change to settle into one step.
    void ticks (int n = 13)
    {
        for (int i = 0; i < n; ++i)
        {
            // The engine is polled first, so a change it makes to the state is there for the same
            // round's tick.
            p.getEngine()->poll();
            history.tick();
        }
    }
    void set (float v)
    {
        // The host interface takes values from 0 to 1, so the plain value is converted first.
        mix.setValueNotifyingHost (mix.convertTo0to1 (v));
        ticks();
    }
    bool hasChannelSection() { return p.parameterState().state.getChildWithName ("vesper").isValid(); }
};
} // namespace

TEST (ProcessorHistory, SixtyFiveUndosKeepSixtyFourRedoSteps)
{
    HistoryRig rig;
    // 66 changes make 66 steps and the list keeps the newest 64. Undoing those from 66 therefore
    // ends at 2, not at the initial value.
    for (int i = 1; i <= 66; ++i)
        rig.set (static_cast<float> (i));
    ASSERT_EQ (rig.history.currentSlot().undo.size(), 64u);
    for (int i = 0; i < 64; ++i)
        rig.history.undo();
    // Taken before the extra undo, which must not call onChanged.
    const int changes = rig.changes;
    rig.history.undo(); // the 65th finds nothing left
    EXPECT_EQ (rig.changes, changes);
    EXPECT_EQ (rig.history.currentSlot().redo.size(), 64u);
    EXPECT_TRUE (rig.history.currentSlot().undo.empty());
    EXPECT_FLOAT_EQ (rig.value(), 2.0f) << "the oldest step fell off the undo list";
    rig.history.redo();
    EXPECT_FLOAT_EQ (rig.value(), 3.0f);
}

TEST (ProcessorHistory, EachRegisterUndoesItsOwnChanges)
{
    HistoryRig rig;
    rig.set (11.0f);
    rig.set (12.0f); // A
    rig.history.selectSnap (1);
    rig.set (21.0f); // B
    rig.history.selectSnap (0);
    EXPECT_FLOAT_EQ (rig.value(), 12.0f);
    rig.history.undo();
    EXPECT_FLOAT_EQ (rig.value(), 11.0f) << "A's last change, not B's";
    rig.history.selectSnap (1);
    // The undo in register 0 left register 1 at its own value.
    EXPECT_FLOAT_EQ (rig.value(), 21.0f);
    rig.history.selectSnap (1); // the active register: nothing
    EXPECT_FLOAT_EQ (rig.value(), 21.0f);
}

TEST (ProcessorHistory, AStateWithoutTheChannelSectionIsRepairedWithoutAStep)
{
    HistoryRig rig;
    rig.set (30.0f);
    auto old = rig.p.parameterState().copyState();
    // copyState gives a separate tree, so the live state keeps its section.
    old.removeChild (old.getChildWithName ("vesper"), nullptr);
    // A sound from before channels existed, changed once before the engine saw it.
    rig.history.storeSnap (rig.history.active, old, "Old");
    rig.mix.setValueNotifyingHost (rig.mix.convertTo0to1 (40.0f));
    // Commits at once, with no poll in between, so the step holds a state that still lacks the
    // section.
    rig.history.commitPending();
    rig.ticks();
    ASSERT_TRUE (rig.hasChannelSection());
    const auto steps = rig.history.currentSlot().undo.size();

    rig.history.undo();
    EXPECT_FALSE (rig.hasChannelSection());
    const auto revision = rig.history.revision;
    rig.ticks (40);
    EXPECT_TRUE (rig.hasChannelSection());
    // The undo removed one step, hence steps - 1; a recorded repair would bring the count back up.
    EXPECT_EQ (rig.history.currentSlot().undo.size(), steps - 1) << "the repair records no step";
    // Forty rounds may raise the revision by one at most, so the repair does not repeat.
    EXPECT_LE (rig.history.revision, revision + 1) << "repaired once";
    rig.set (33.0f);
    rig.ticks (40);
    EXPECT_FLOAT_EQ (rig.value(), 33.0f) << "a repaired sound is left alone";
}
