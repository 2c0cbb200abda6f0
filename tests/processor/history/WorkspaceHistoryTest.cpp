/*
 * Drives a WorkspaceHistory with counted ticks over a small live tree and checks the undo and redo
 * stacks it keeps for each snap. The tests edit the live tree directly and then let ticks pass;
 * the history sees the edit through its capture callback and commits it once the tree has stayed
 * quiet. Undo, redo and snap changes travel the other way, through the callback that overwrites
 * the live tree, so live values are checked along with stack sizes.
 */
#include "processor/history/WorkspaceHistory.h"

#include <gtest/gtest.h>

#include <random>

using namespace meridian;

namespace
{
/** A live "state" tree with a few numeric values, wired to a history the way the processor wires it. */
struct Workspace
{
    juce::ValueTree live { "state" };
    // A ValueTree is a shared handle, so both directions copy: without that, a later edit of live
    // would also change the stored step. Both callbacks capture this, which ties the history to
    // the Workspace it was built in.
    WorkspaceHistory history { [this] { return live.createCopy(); },
                               [this] (const juce::ValueTree& t) { live.copyPropertiesAndChildrenFrom (t.createCopy(), nullptr); } };
    std::vector<int> events;

    Workspace()
    {
        live.setProperty ("gain", 0, nullptr);
        history.onEvent = [this] (int code) { events.push_back (code); };
        // Must follow the first gain: 0 then becomes the base that the first step returns to, not
        // a step of its own.
        history.settle();
    }

    void set (const char* key, int value) { live.setProperty (key, value, nullptr); }
    int get (const char* key) const { return static_cast<int> (live.getProperty (key)); }
    void ticks (int n)
    {
        for (int i = 0; i < n; ++i)
            history.tick();
    }
    // Asks again on each call, because selecting a snap changes which slot is current.
    const WorkspaceHistory::Slot& slot() { return history.currentSlot(); }
};
} // namespace

TEST (WorkspaceHistory, AChangeBecomesAStepAfterTwelveQuietTicks)
{
    Workspace w;
    w.set ("gain", 3);
    w.ticks (12);
    EXPECT_TRUE (w.slot().undo.empty()); // the first tick saw the change, eleven quiet ones follow
    // Tick 13 is the one that noticed the change plus twelve quiet ones, which is why the other
    // tests wait 13 ticks for a step.
    w.ticks (1);
    ASSERT_EQ (w.slot().undo.size(), 1u);
    EXPECT_TRUE (w.slot().redo.empty());

    w.history.undo();
    EXPECT_EQ (w.get ("gain"), 0);
    EXPECT_EQ (w.slot().redo.size(), 1u);
    EXPECT_EQ (w.events.back(), WorkspaceHistory::undone);
    w.history.redo();
    EXPECT_EQ (w.get ("gain"), 3);

    w.history.undo();
    // A new step after an undo makes the undone future unreachable, so committing 7 must drop the
    // redo entry holding 3.
    w.set ("gain", 7);
    w.ticks (13);
    EXPECT_TRUE (w.slot().redo.empty());
}

TEST (WorkspaceHistory, QuickChangesAreOneStepAndAChangeTakenBackIsNone)
{
    Workspace w;
    w.set ("gain", 1);
    w.ticks (5);
    // Five ticks are too few to commit 1, and the second edit restarts the quiet count, so 0 to 2
    // becomes a single step.
    w.set ("gain", 2);
    w.ticks (13);
    EXPECT_EQ (w.slot().undo.size(), 1u);

    w.set ("gain", 9);
    w.ticks (3);
    // 2 is the last committed value, so the brief 9 leaves nothing to commit even after 20 ticks.
    w.set ("gain", 2);
    w.ticks (20);
    EXPECT_EQ (w.slot().undo.size(), 1u);
}

TEST (WorkspaceHistory, KeepsAtMostSixtyFourStepsPerSnap)
{
    Workspace w;
    // A step holds the tree from before its change, so 65 changes would store gains 0 to 64. The
    // cap drops the oldest, 0, and leaves 1 at the front.
    for (int i = 1; i <= 65; ++i)
    {
        w.set ("gain", i);
        w.ticks (13);
    }
    EXPECT_EQ (w.slot().undo.size(), 64u);
    EXPECT_EQ (static_cast<int> (w.slot().undo.front().tree.getProperty ("gain")), 1);
}

TEST (WorkspaceHistory, TransactionsAddNoStepsAndGesturesAddOne)
{
    Workspace w;
    w.set ("gain", 1);
    w.ticks (13);
    w.history.beginTransaction();
    w.set ("auto", 5);
    w.ticks (20);
    w.history.endTransaction();
    // Ticks after the end as well, to show that the transaction's change is not picked up late.
    w.ticks (20);
    EXPECT_EQ (w.slot().undo.size(), 1u);
    w.history.undo(); // back past the transaction to before the last committed step
    EXPECT_EQ (w.get ("gain"), 0);

    Workspace g;
    g.history.beginGesture ("Tap tempo");
    // Each tap is followed by 20 ticks, enough to commit a step of its own; the open gesture holds
    // them back until it ends.
    for (int tap = 0; tap < 5; ++tap)
    {
        g.set ("bpm", 100 + tap);
        g.ticks (20);
    }
    g.history.endGesture();
    ASSERT_EQ (g.slot().undo.size(), 1u);
    EXPECT_EQ (g.slot().undo.back().label, "Tap tempo");
    EXPECT_EQ (g.slot().undo.back().kind, 6);
}

TEST (WorkspaceHistory, SnapsKeepTheirOwnTreesAndStacks)
{
    Workspace w;
    w.set ("gain", 4);
    w.ticks (13);
    w.history.selectSnap (2);
    EXPECT_EQ (w.get ("gain"), 4); // an empty snap takes the live values
    EXPECT_TRUE (w.slot().undo.empty());
    w.set ("gain", 8);
    w.ticks (13);
    w.history.selectSnap (0);
    EXPECT_EQ (w.get ("gain"), 4);
    EXPECT_EQ (w.slot().undo.size(), 1u);
    w.history.selectSnap (2);
    EXPECT_EQ (w.get ("gain"), 8);
    // One event for each of the three selections; the steps committed in between report nothing.
    EXPECT_EQ (w.events, (std::vector<int> { 1, 1, 1 }));

    juce::ValueTree other ("state");
    other.setProperty ("gain", 11, nullptr);
    // Snap 2 is the active one, so storing into it must also replace the live values and push a
    // step.
    w.history.storeSnap (2, other, "Copy");
    EXPECT_EQ (w.get ("gain"), 11);
    EXPECT_EQ (w.slot().undo.back().kind, 4);
    const auto revision = w.history.revision;
    // Snap 1 is not active. The first store raises the revision and the second, with equal
    // content, does not, hence one and not two.
    w.history.storeSnap (1, other, "Copy");
    w.history.storeSnap (1, other, "Copy");
    EXPECT_EQ (w.history.revision, revision + 1);
}

TEST (WorkspaceHistory, WritesAndReadsItsWorkspaceTree)
{
    Workspace w;
    const auto fresh = w.history.toTree();
    EXPECT_EQ (static_cast<int> (fresh.getProperty ("count")), 4);
    const auto snaps = fresh.getChildWithName ("Snaps");
    ASSERT_EQ (snaps.getNumChildren(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (static_cast<int> (snaps.getChild (i).getProperty ("i")), i);
        EXPECT_EQ (snaps.getChild (i).getNumChildren(), 0);
    }

    w.set ("gain", 5);
    w.history.selectSnap (1);
    w.set ("gain", 6);
    auto saved = w.history.toTree();
    saved.setProperty ("active", 9, nullptr); // out of range: snap 0 becomes active

    Workspace r;
    r.history.restoreFrom (saved);
    EXPECT_EQ (r.history.active, 0);
    // 6 was live at the time of saving, whereas 5 was live when snap 0 was left.
    EXPECT_EQ (r.get ("gain"), 6);
    EXPECT_TRUE (r.history.snaps[0].tree.isValid() == false);
}

TEST (WorkspaceHistory, UndoAndRedoRetraceAThousandRandomChanges)
{
    Workspace w;
    std::mt19937 rng (11);
    std::vector<juce::ValueTree> seen { w.live.createCopy() };
    for (int change = 0; change < 1000; ++change)
    {
        w.set (std::array<const char*, 3> { "gain", "bass", "treble" }[rng() % 3], static_cast<int> (rng() % 100));
        w.ticks (13);
        // A random pick can repeat the value already there, which makes no step, so seen grows
        // only on a real change.
        if (! w.live.isEquivalentTo (seen.back()))
            seen.push_back (w.live.createCopy());
    }
    // seen also holds the starting tree, so n trees mean n - 1 changes, of which the last 64 can
    // be undone.
    const auto steps = std::min<std::size_t> (64, seen.size() - 1);
    ASSERT_EQ (w.slot().undo.size(), steps);
    for (std::size_t back = 1; back <= steps; ++back)
    {
        w.history.undo();
        EXPECT_TRUE (w.live.isEquivalentTo (seen[seen.size() - 1 - back])) << back;
    }
    // The decrement sits in the condition: with 64 steps, forward runs from 63 down to 0, and the
    // first redo lands one tree after the oldest one reached.
    for (std::size_t forward = steps; forward-- > 0;)
    {
        w.history.redo();
        EXPECT_TRUE (w.live.isEquivalentTo (seen[seen.size() - 1 - forward])) << forward;
    }
}

TEST (WorkspaceHistory, ResetEmptiesEverythingAndIgnoresReentry)
{
    Workspace w;
    w.set ("gain", 2);
    w.ticks (13);
    w.history.selectSnap (3);
    w.history.reset();
    EXPECT_EQ (w.history.active, 0);
    EXPECT_TRUE (w.slot().undo.empty());
    for (const auto& snap : w.history.snaps)
        EXPECT_FALSE (snap.valid);

    // While busy is set, beginGesture must return without raising the depth.
    w.history.busy = true;
    w.history.beginGesture ("x");
    EXPECT_EQ (w.history.gestureDepth, 0);
    w.history.busy = false;
}
