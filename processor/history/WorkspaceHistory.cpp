/*
 * Stores undo and redo steps as whole trees and puts them back on request. With perSnapSlots set,
 * a step holds the live tree and goes back through apply; in single-slot mode it holds the whole
 * workspace and goes back through restoreFrom. Ticks and gestures compare the current tree with
 * the slot's stable tree, push the old stable tree as a step, then move stable forward. Operations
 * that take a Guard share the busy flag, so one called from inside another, for instance by a
 * callback, returns without effect.
 */
#include "processor/history/WorkspaceHistory.h"

namespace meridian
{
/** Marks the history busy for one public operation; `entered` is false when it already was. */
class WorkspaceHistory::Guard
{
public:
    // entered is read before the body sets the flag, so a nested guard gets false and leaves the
    // flag for the outer one to clear.
    explicit Guard (bool& flagIn) : flag (flagIn), entered (! flagIn) { flag = true; }
    ~Guard()
    {
        if (entered)
            flag = false;
    }
    Guard (const Guard&) = delete;
    Guard& operator= (const Guard&) = delete;

    bool& flag;
    const bool entered;
};

// Counts below 1 are raised to 1, so at least one snap and one slot exist to index.
WorkspaceHistory::WorkspaceHistory (std::function<juce::ValueTree()> captureLive,
                                    std::function<void (const juce::ValueTree&)> applyLive, int snapCountIn,
                                    int maxStepsIn, int settleTicksIn, int perSnapSlotsIn)
    : perSnapSlots (perSnapSlotsIn),
      capture (std::move (captureLive)),
      apply (std::move (applyLive)),
      snapCount (std::max (1, snapCountIn)),
      maxSteps (std::max (1, maxStepsIn)),
      settleTicks (std::max (1, settleTicksIn))
{
    snaps.resize (static_cast<std::size_t> (snapCount));
    slots.resize (perSnapSlots != 0 ? static_cast<std::size_t> (snapCount) : 1u);
}

// The workspace tree includes the snaps and the active index, which is what makes a snap switch
// undoable in single-slot mode.
juce::ValueTree WorkspaceHistory::currentTree() const { return perSnapSlots != 0 ? capture() : toTree(); }

WorkspaceHistory::Slot& WorkspaceHistory::currentSlot()
{
    return perSnapSlots == 1 ? slots[static_cast<std::size_t> (juce::jlimit (0, snapCount - 1, active))] : slots.front();
}

void WorkspaceHistory::changed()
{
    ++revision;
    if (onChanged)
        onChanged();
}

void WorkspaceHistory::install (const juce::ValueTree& tree)
{
    if (perSnapSlots != 0)
        apply (tree);
    else
        restoreFrom (tree);
}

void WorkspaceHistory::trimFront (std::vector<Step>& steps) const
{
    // The limit is read afresh, so a lowered maxSteps takes effect at the next trim. With 66 steps
    // and a limit of 64 the two oldest go.
    const auto limit = static_cast<std::size_t> (std::max (1, maxSteps.load()));
    if (steps.size() > limit)
        steps.erase (steps.begin(), steps.begin() + static_cast<std::ptrdiff_t> (steps.size() - limit));
}

WorkspaceHistory::SlotMark WorkspaceHistory::mark()
{
    const auto& slot = currentSlot();
    // Copies of a ValueTree share its data, so a mark is cheap. Holding them also keeps the old
    // data alive, so a new tree cannot compare equal by reusing its address.
    return { slot.stable, slot.candidate, slot.stableTicks, active, revision };
}

void WorkspaceHistory::skipIdleTicks (std::function<bool()> sourceMoved)
{
    idle.sourceMoved = std::move (sourceMoved);
    // Starting as changed and not quiet makes the next tick run in full.
    idle.treeChanged.store (true, std::memory_order_relaxed);
    idle.quiet = false;
}

void WorkspaceHistory::tick()
{
    if (! idle.sourceMoved)
    {
        track();
        return;
    }
    const bool moved = idle.sourceMoved();
    const bool treeChanged = idle.treeChanged.exchange (false, std::memory_order_relaxed);
    // Only the per-snap mode tracks the live tree alone; a gesture or transaction always ticks.
    const bool canSkip = perSnapSlots != 0 && nesting == 0 && gestureDepth == 0 && ! busy;
    const auto before = mark();
    if (canSkip && idle.quiet && ! moved && ! treeChanged && before == idle.quietMark)
        return;

    track();
    (void) idle.sourceMoved();                                 // the tick's copy flushes the values
    idle.treeChanged.store (false, std::memory_order_relaxed); // and the flush touches the tree
    const auto after = mark();
    // While a change is settling, stableTicks rises and breaks the equality, so the countdown to
    // its commit is not skipped.
    idle.quiet = before.stable.isValid() && before == after;
    idle.quietMark = after;
}

void WorkspaceHistory::track()
{
    const Guard guard (busy);
    if (! guard.entered)
        return;

    auto& slot = currentSlot();
    const auto cur = currentTree();
    if (! slot.stable.isValid())
    {
        // The first tick on a slot only records a starting point, as there is no earlier tree to
        // return to.
        slot.candidate = slot.stable = cur;
        slot.stableTicks = 0;
        return;
    }
    if (nesting > 0)
    {
        // Outside a gesture the baseline follows the transaction's changes, so they leave no step.
        // During a gesture stable must keep the tree from its start.
        if (gestureDepth == 0)
        {
            slot.candidate = slot.stable = cur;
            slot.stableTicks = 0;
        }
        return;
    }
    if (gestureDepth > 0)
    {
        slot.candidate = cur;
        return;
    }
    // Any further movement restarts the count. With settleTicks at 12, a change first seen on tick
    // 1 is committed on tick 13 if it rests from then on.
    if (! cur.isEquivalentTo (slot.candidate))
    {
        slot.candidate = cur;
        slot.stableTicks = 0;
    }
    else if (! cur.isEquivalentTo (slot.stable) && ++slot.stableTicks >= settleTicks)
    {
        pushStep (slot, { slot.stable, {}, 0 });
        slot.stable = cur;
        slot.stableTicks = 0;
        changed();
    }
}

// A new step empties redo, whose trees lead on from a state that has been left. replay therefore
// fills its stacks directly instead of calling this.
void WorkspaceHistory::pushStep (Slot& slot, Step step)
{
    slot.undo.push_back (std::move (step));
    trimFront (slot.undo);
    slot.redo.clear();
}

// Records a difference at once, without waiting for it to settle. It takes no Guard because
// callers such as undo already hold one, and a nested guard would turn it away.
void WorkspaceHistory::commitPending()
{
    if (nesting > 0)
        return;
    auto& slot = currentSlot();
    if (! slot.stable.isValid())
        return;
    const auto cur = currentTree();
    if (cur.isEquivalentTo (slot.stable))
        return;
    pushStep (slot, { slot.stable, {}, 0 });
    slot.stable = slot.candidate = cur;
    slot.stableTicks = 0;
    changed();
}

// Accepts the current tree as the baseline without a step, so a difference that should stay
// undoable needs commitPending first.
void WorkspaceHistory::settle()
{
    auto& slot = currentSlot();
    slot.candidate = slot.stable = currentTree();
    slot.stableTicks = 0;
}

void WorkspaceHistory::beginTransaction()
{
    const Guard guard (busy);
    if (! guard.entered)
        return;
    if (nesting == 0)
    {
        // Earlier edits are recorded now, or the settle at the end would absorb them along with
        // the transaction. An open gesture records its own.
        if (gestureDepth == 0)
            commitPending();
        txBefore = currentTree();
        txBeforeWorkspace = toTree();
    }
    ++nesting;
}

void WorkspaceHistory::endTransaction()
{
    const Guard guard (busy);
    if (! guard.entered || nesting == 0)
        return;
    if (--nesting > 0)
        return;

    // With a slot per snap, storing into an inactive snap alters the workspace but not the live
    // tree, so listeners are told while the current slot's redo stays.
    const bool changedLive = txBefore.isValid() && ! currentTree().isEquivalentTo (txBefore);
    const bool changedWorkspace = txBeforeWorkspace.isValid() && ! toTree().isEquivalentTo (txBeforeWorkspace);
    if (changedLive)
        currentSlot().redo.clear();
    if (changedWorkspace)
        changed();
    if (gestureDepth == 0)
        settle();
}

void WorkspaceHistory::beginGesture (const juce::String& label)
{
    const Guard guard (busy);
    if (! guard.entered)
        return;
    if (gestureDepth++ == 0)
    {
        // Splits off what came before, so the gesture's step starts exactly here. Nested gestures
        // keep the outermost label.
        commitPending();
        settle();
        gestureLabel = label;
    }
}

void WorkspaceHistory::endGesture()
{
    const Guard guard (busy);
    if (! guard.entered || gestureDepth <= 0)
        return;
    // The old depth is tested, so only the end that takes it from 1 to 0 commits.
    if (gestureDepth-- == 1)
        commitGesture();
}

// Turns everything since the gesture's start into one step, or none if the tree ended where it
// began. Inside a transaction it records nothing.
void WorkspaceHistory::commitGesture()
{
    auto& slot = currentSlot();
    if (nesting == 0 && slot.stable.isValid())
    {
        const auto cur = currentTree();
        if (! cur.isEquivalentTo (slot.stable))
        {
            pushStep (slot, { slot.stable, gestureLabel, 6 });
            slot.stable = slot.candidate = cur;
            slot.stableTicks = 0;
            changed();
        }
    }
    gestureLabel.clear();
}

void WorkspaceHistory::undo()
{
    const Guard guard (busy);
    if (! guard.entered)
        return;
    // Closes an open gesture so that its movement so far is what gets undone. The endGesture that
    // follows finds depth 0 and returns.
    if (gestureDepth > 0)
    {
        gestureDepth = 0;
        commitGesture();
    }
    // A change still settling becomes a step first, so it can be undone and then redone.
    commitPending();

    auto& slot = currentSlot();
    replay (slot.undo, slot.redo, undone);
}

void WorkspaceHistory::redo()
{
    const Guard guard (busy);
    if (! guard.entered)
        return;
    // commitPending is left out because a pending change would clear the redo stack. That change
    // still survives in the tree replay puts on the undo stack.
    auto& slot = currentSlot();
    replay (slot.redo, slot.undo, redone);
}

void WorkspaceHistory::replay (std::vector<Step>& from, std::vector<Step>& to, int event)
{
    if (from.empty())
        return;
    auto step = std::move (from.back());
    from.pop_back();
    // The current tree must be saved before install replaces it. Settling afterwards keeps the
    // next tick from taking the restored tree for a new edit.
    to.push_back ({ currentTree(), step.label, step.kind });
    trimFront (to);
    install (step.tree);
    settle();
    announce (event);
}

void WorkspaceHistory::announce (int event)
{
    ++revision;
    if (onEvent)
        onEvent (event);
    if (onChanged)
        onChanged();
}

// The active snap lives in the live tree, so its entry is filled on leaving and emptied on
// entering. Going from 0 to 2 stores the live tree in snaps[0], then applies and clears snaps[2].
// An unfilled target leaves the live tree as it is. The index must already be checked.
void WorkspaceHistory::switchTo (int index)
{
    auto& from = snaps[static_cast<std::size_t> (active)];
    from.tree = capture();
    from.valid = true;
    active = index;
    auto& to = snaps[static_cast<std::size_t> (index)];
    if (to.valid)
    {
        apply (to.tree);
        to = {};
    }
}

void WorkspaceHistory::selectSnap (int index)
{
    const Guard guard (busy);
    if (! guard.entered || index < 0 || index >= snapCount || index == active)
        return;
    if (gestureDepth > 0)
    {
        gestureDepth = 0;
        commitGesture();
    }
    commitPending();
    // Each snap has its own history here, so the switch is no step; settling gives the newly
    // active slot its baseline.
    if (perSnapSlots == 1)
    {
        switchTo (index);
        settle();
        announce (snapSwitched);
        return;
    }

    const auto before = currentTree();
    switchTo (index);
    recordChange (before, currentTree(), {}, 1, snapSwitched);
}

void WorkspaceHistory::recordChange (const juce::ValueTree& before, const juce::ValueTree& after, const juce::String& label,
                                     int kind, int event)
{
    if (before.isEquivalentTo (after))
        return;
    auto& slot = currentSlot();
    // Moving the baseline first stops the next tick from recording the same change again.
    slot.stable = slot.candidate = after;
    slot.stableTicks = 0;
    if (nesting <= 0)
    {
        pushStep (slot, { before, label, kind });
        announce (event);
    }
}

void WorkspaceHistory::storeSnap (int index, const juce::ValueTree& tree, const juce::String& label)
{
    if (index < 0 || index >= snapCount || ! tree.isValid())
        return;

    commitPending();
    auto& snap = snaps[static_cast<std::size_t> (index)];
    if (index == active)
    {
        // The tree is read back after apply, so the comparison uses what the live state really
        // became.
        const auto before = currentTree();
        apply (tree);
        recordChange (before, currentTree(), label, 4, snapStored);
    }
    else if (perSnapSlots == 1)
    {
        if (snap.valid && snap.tree.isEquivalentTo (tree))
            return;
        auto& slot = slots[static_cast<std::size_t> (index)];
        if (nesting <= 0)
        {
            // An empty snap has no earlier tree to return to, so filling it adds no step.
            // Otherwise the step goes to that snap's own slot.
            if (snap.valid)
                pushStep (slot, { snap.tree, label, 4 });
            snap = { tree.createCopy(), true };
            announce (snapStored);
        }
        else
        {
            slot.redo.clear();
            snap = { tree.createCopy(), true };
        }
    }
    else
    {
        const auto before = toTree();
        snap = { tree.createCopy(), true };
        recordChange (before, toTree(), label, 4, snapStored);
    }
}

juce::ValueTree WorkspaceHistory::toTree() const
{
    juce::ValueTree workspace ("Workspace");
    workspace.setProperty ("schema", 1, nullptr);
    workspace.setProperty ("count", snapCount, nullptr);
    workspace.setProperty ("active", juce::jlimit (0, snapCount - 1, active), nullptr);
    juce::ValueTree live ("Live");
    live.appendChild (capture(), nullptr);
    workspace.appendChild (live, nullptr);
    juce::ValueTree snapList ("Snaps");
    for (int i = 0; i < snapCount; ++i)
    {
        juce::ValueTree snap ("Snap");
        snap.setProperty ("i", i, nullptr);
        const auto& s = snaps[static_cast<std::size_t> (i)];
        // The active snap's content is already under Live, so its entry stays empty. Others are
        // copied because a ValueTree can have only one parent.
        if (i != active && s.valid)
            snap.appendChild (s.tree.createCopy(), nullptr);
        snapList.appendChild (snap, nullptr);
    }
    workspace.appendChild (snapList, nullptr);
    return workspace;
}

// Leaves the undo slots alone, so a caller has to settle afterwards, as replay does. A tree of
// another type changes nothing.
void WorkspaceHistory::restoreFrom (const juce::ValueTree& workspace)
{
    if (! workspace.hasType ("Workspace"))
        return;
    // This must precede the loop, which skips the active snap. With four snaps, a stored 5 falls
    // back to 0.
    active = static_cast<int> (workspace.getProperty ("active", 0));
    if (active < 0 || active >= snapCount)
        active = 0;
    for (auto& snap : snaps)
        snap = {};
    for (const auto& snap : workspace.getChildWithName ("Snaps"))
    {
        const int i = static_cast<int> (snap.getProperty ("i", -1));
        if (i >= 0 && i < snapCount && i != active && snap.getNumChildren() > 0)
            snaps[static_cast<std::size_t> (i)] = { snap.getChild (0).createCopy(), true };
    }
    const auto live = workspace.getChildWithName ("Live");
    if (live.isValid() && live.getNumChildren() > 0)
        apply (live.getChild (0).createCopy());
}

void WorkspaceHistory::reset()
{
    const Guard guard (busy);
    if (! guard.entered)
        return;
    // With both depths at zero, end calls still to come for older gestures or transactions return
    // without effect.
    gestureDepth = 0;
    nesting = 0;
    gestureLabel.clear();
    active = 0;
    for (auto& snap : snaps)
        snap = {};
    for (auto& slot : slots)
        slot = {};
    // The live tree is kept and becomes snap 0's baseline, which is why active is set first.
    settle();
    changed();
}
} // namespace meridian
