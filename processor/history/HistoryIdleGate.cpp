#include "processor/history/HistoryIdleGate.h"

namespace meridian
{
HistoryIdleGate::HistoryIdleGate (WorkspaceHistory& historyIn, juce::AudioProcessor& processorIn)
    : history (historyIn), processor (processorIn)
{
}

HistoryIdleGate::SlotMark HistoryIdleGate::mark()
{
    const auto& slot = history.currentSlot();
    return { slot.stable, slot.candidate, slot.stableTicks, history.active, history.revision };
}

bool HistoryIdleGate::sameSlot (const SlotMark& a, const SlotMark& b) const noexcept
{
    // ValueTree's == is identity: a tick or an edit that stores a tree breaks it.
    return a.stable == b.stable && a.candidate == b.candidate && a.stableTicks == b.stableTicks && a.active == b.active
           && a.revision == b.revision;
}

bool HistoryIdleGate::parametersMoved()
{
    const auto& all = processor.getParameters();
    bool moved = lastValues.size() != static_cast<std::size_t> (all.size());
    lastValues.resize (static_cast<std::size_t> (all.size()));
    for (int i = 0; i < all.size(); ++i)
    {
        const float value = all.getUnchecked (i)->getValue();
        auto& last = lastValues[static_cast<std::size_t> (i)];
        if (value != last)
        {
            moved = true;
            last = value;
        }
    }
    return moved;
}

void HistoryIdleGate::tick()
{
    const bool moved = parametersMoved();
    const bool changed = treeChanged.exchange (false, std::memory_order_relaxed);
    // Only the per-snap mode tracks the live tree alone; a gesture or transaction always ticks.
    const bool canSkip = history.perSnapSlots != 0 && history.nesting == 0 && history.gestureDepth == 0 && ! history.busy;
    const auto before = mark();
    if (canSkip && isQuiet && ! moved && ! changed && sameSlot (before, quietMark))
        return;

    history.tick();
    (void) parametersMoved();              // the tick's copy flushes parameter values
    treeChanged.store (false, std::memory_order_relaxed); // and the flush touches the tree
    const auto after = mark();
    isQuiet = before.stable.isValid() && sameSlot (before, after);
    quietMark = after;
}
} // namespace meridian
