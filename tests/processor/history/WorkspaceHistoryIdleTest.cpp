/*
 * Checks that a history which skips idle ticks behaves exactly like one that works on every tick,
 * and that skipping does save state copies. Each rig joins a parameter host, a history and a value
 * watch. Tree callbacks tell the history about changes to the state, while the gated rig also asks
 * the watch whether a parameter moved. The first test runs one script on both kinds of rig and
 * compares them after each tick; the second counts copies.
 */
#include "processor/history/ParameterValueWatch.h"
#include "processor/history/WorkspaceHistory.h"
#include "tests/support/ParameterHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace meridian;

namespace
{
juce::AudioProcessorValueTreeState::ParameterLayout gainLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 1 }, "Gain", 0.0f, 10.0f, 5.0f));
    return layout;
}

/** A parameter state with its history, wired as the processor wires them; `gated` skips idle
    ticks, else every tick runs. Counts the copies the history takes of the state. */
struct Rig : private juce::ValueTree::Listener
{
    explicit Rig (bool gatedIn) : gated (gatedIn)
    {
        host.parameters.state.addListener (this);
        // The watch is declared after the history, but both are complete by the time this body
        // runs.
        if (gated)
            history.skipIdleTicks ([this] { return watch.moved(); });
        history.settle();
    }
    // Unregisters before the members are destroyed, since the callbacks use the history, which
    // goes before the host.
    ~Rig() override { host.parameters.state.removeListener (this); }

    void tick() { history.tick(); }
    void setGain (float value)
    {
        auto* p = host.parameters.getParameter ("gain");
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    bool gated;
    int copies = 0;
    vesper::test::ParameterHost host { gainLayout() };
    // The first callback takes a snapshot, the second restores one. A ValueTree is a shared
    // handle, so restoring hands over a copy; otherwise later edits of the live state would also
    // change the stored snapshot.
    WorkspaceHistory history { [this]
                               {
                                   ++copies;
                                   return host.parameters.copyState();
                               },
                               [this] (const juce::ValueTree& tree) { host.parameters.replaceState (tree.createCopy()); } };
    // The parameter state writes a moved value into its tree only when it flushes, so tree
    // callbacks alone could notice a move late.
    ParameterValueWatch watch { host };

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { history.noteTreeChanged(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { history.noteTreeChanged(); }
    // replaceState puts another tree behind the same state object, which listeners see as a
    // redirect.
    void valueTreeRedirected (juce::ValueTree&) override { history.noteTreeChanged(); }
};

struct Action
{
    const char* name;
    std::function<void (Rig&)> apply;
    int ticksAfter;
};
} // namespace

TEST (WorkspaceHistoryIdle, TakesTheSameStepsTickForTickAsAHistoryThatTicksAlways)
{
    // The actions build on each other, so their order matters: the undos need the steps recorded
    // before them. Five ticks after the quick moves are too few to settle, so the move to 4
    // arrives while 3 is still pending.
    const std::vector<Action> script {
        { "rest", [] (Rig&) {}, 40 },
        { "parameter move", [] (Rig& r) { r.setGain (7.0f); }, 30 },
        { "two quick moves", [] (Rig& r) { r.setGain (2.0f); r.setGain (3.0f); }, 5 },
        { "move during the settling", [] (Rig& r) { r.setGain (4.0f); }, 30 },
        { "state property", [] (Rig& r) { r.host.parameters.state.setProperty ("cab_ir_name", "room", nullptr); }, 30 },
        { "undo", [] (Rig& r) { r.history.undo(); }, 30 },
        { "move after undo", [] (Rig& r) { r.setGain (9.0f); }, 30 },
        { "undo twice", [] (Rig& r) { r.history.undo(); r.history.undo(); }, 20 },
        { "redo", [] (Rig& r) { r.history.redo(); }, 20 },
        { "gesture", [] (Rig& r) { r.history.beginGesture ("drag"); r.setGain (1.0f); }, 15 },
        { "gesture end", [] (Rig& r) { r.history.endGesture(); }, 30 },
        { "snap switch", [] (Rig& r) { r.history.selectSnap (1); }, 20 },
        { "move in the other snap", [] (Rig& r) { r.setGain (6.0f); }, 30 },
        { "snap switch back", [] (Rig& r) { r.history.selectSnap (0); }, 20 },
    };

    Rig gated (true), plain (false);
    for (const auto& action : script)
    {
        action.apply (gated);
        action.apply (plain);
        // Compared after each tick and not just at the end, so a step taken one tick late fails
        // too.
        for (int t = 0; t < action.ticksAfter; ++t)
        {
            gated.tick();
            plain.tick();
            const auto& g = gated.history.currentSlot();
            const auto& p = plain.history.currentSlot();
            ASSERT_EQ (g.undo.size(), p.undo.size()) << action.name << ", tick " << t;
            ASSERT_EQ (g.redo.size(), p.redo.size()) << action.name << ", tick " << t;
            // The counter has to agree even on ticks where the gated history skips its work.
            ASSERT_EQ (g.stableTicks, p.stableTicks) << action.name << ", tick " << t;
            ASSERT_EQ (gated.history.revision, plain.history.revision) << action.name << ", tick " << t;
            // Compares content, because the two rigs hold different tree objects and == would be
            // false.
            ASSERT_TRUE (g.stable.isEquivalentTo (p.stable)) << action.name << ", tick " << t;
        }
        EXPECT_EQ (gated.host.raw ("gain"), plain.host.raw ("gain")) << action.name;
    }
}

TEST (WorkspaceHistoryIdle, StopsCopyingTheStateAtRestAndResumesOnAChange)
{
    Rig rig (true);
    // A few ticks let the history come to rest before the copies are counted.
    for (int t = 0; t < 5; ++t)
        rig.tick();
    const int atRest = rig.copies;
    for (int t = 0; t < 100; ++t)
        rig.tick();
    EXPECT_EQ (rig.copies, atRest);

    rig.setGain (8.0f);
    for (int t = 0; t < 14; ++t)
        rig.tick();
    // The bound allows one of the 14 ticks to pass without a copy.
    EXPECT_GE (rig.copies, atRest + 13); // every tick of the settling copies
    // The same 14 ticks are enough to turn the move into a single undo step.
    EXPECT_EQ (rig.history.currentSlot().undo.size(), 1u);
}
