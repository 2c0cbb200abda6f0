#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <functional>
#include <vector>

namespace meridian
{
/** The undo history of the workspace: four register snaps (one of them the live tree), and
    undo/redo stacks per snap fed by `tick`, which commits a change once the live tree has
    rested for `settleTicks` ticks. Transactions absorb changes made on the player's behalf;
    a gesture turns a continuous action into one step. Message thread only. */
class WorkspaceHistory
{
public:
    struct Step
    {
        juce::ValueTree tree;
        juce::String label;
        int kind = 0; // 0 committed, 1 snap switch (single slot), 4 snap stored, 6 gesture
    };

    struct Snap
    {
        juce::ValueTree tree;
        bool valid = false;
    };

    struct Slot
    {
        std::vector<Step> undo;
        std::vector<Step> redo;
        juce::ValueTree stable;
        juce::ValueTree candidate;
        int stableTicks = 0;
    };

    enum Event { snapSwitched = 1, undone = 2, redone = 3, snapStored = 4, restored = 5 };

    WorkspaceHistory (std::function<juce::ValueTree()> captureLive, std::function<void (const juce::ValueTree&)> applyLive,
                      int snapCountIn = 4, int maxStepsIn = 64, int settleTicksIn = 12, int perSnapSlotsIn = 1);

    /** Commits the live tree's change once it has rested; with `skipIdleTicks` on, does nothing
        when the last tick left the slot untouched and nothing it reads changed since. */
    void tick();
    /** Turns on the skip of idle ticks (copying and comparing the whole state 30 times a second
        is the timer's largest cost at rest). The owner calls `noteTreeChanged` on every change of
        the live tree; `sourceMoved` reports values a copy would still flush into it. */
    void skipIdleTicks (std::function<bool()> sourceMoved);
    /** From the live tree's listener (message thread). */
    void noteTreeChanged() noexcept { idle.treeChanged.store (true, std::memory_order_relaxed); }
    void beginTransaction();
    void endTransaction();
    void beginGesture (const juce::String& label);
    void endGesture();
    void commitPending();
    void commitGesture();
    void settle();
    void pushStep (Slot& slot, Step step);
    void undo();
    void redo();
    void selectSnap (int index);
    void storeSnap (int index, const juce::ValueTree& tree, const juce::String& label);
    juce::ValueTree toTree() const;
    void restoreFrom (const juce::ValueTree& workspace);
    void reset();

    /** The tree the current slot tracks: the live tree, or the whole workspace in single-slot mode. */
    juce::ValueTree currentTree() const;
    Slot& currentSlot();

    std::function<void (int)> onEvent;
    std::function<void()> onChanged;
    std::function<void (int, int)> onCountMismatch;
    const int perSnapSlots;
    std::function<juce::ValueTree()> capture;
    std::function<void (const juce::ValueTree&)> apply;
    const int snapCount;
    std::atomic<int> maxSteps;
    const int settleTicks;
    std::vector<Snap> snaps;
    int active = 0;
    std::vector<Slot> slots;
    int gestureDepth = 0;
    int nesting = 0;
    juce::String gestureLabel;
    juce::ValueTree txBefore;
    juce::ValueTree txBeforeWorkspace;
    bool busy = false;
    juce::int64 revision = 0;
    juce::int64 baselineRevision = 0;

private:
    class Guard;

    /** What a tick may change: a tick or an edit that stores a tree breaks the trees' identity. */
    struct SlotMark
    {
        juce::ValueTree stable;
        juce::ValueTree candidate;
        int stableTicks = 0;
        int active = 0;
        juce::int64 revision = 0;

        [[nodiscard]] bool operator== (const SlotMark&) const = default;
    };

    struct IdleSkip
    {
        std::function<bool()> sourceMoved; // empty: every tick runs
        std::atomic<bool> treeChanged { true };
        bool quiet = false;
        SlotMark quietMark;
    };

    [[nodiscard]] SlotMark mark();
    void track();
    IdleSkip idle;
    void changed();
    void announce (int event);
    void replay (std::vector<Step>& from, std::vector<Step>& to, int event);
    void install (const juce::ValueTree& tree);
    void switchTo (int index);
    /** Makes `after` the current slot's resting tree and, outside a transaction, records `before` as a step. */
    void recordChange (const juce::ValueTree& before, const juce::ValueTree& after, const juce::String& label, int kind,
                       int event);
    void trimFront (std::vector<Step>& steps) const;
};
} // namespace meridian
