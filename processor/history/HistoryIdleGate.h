#pragma once

#include "processor/history/WorkspaceHistory.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

namespace meridian
{
/** Runs the history's tick unless it would do nothing: copying and comparing the whole state
    30 times a second is the timer's largest cost at rest. A tick is skipped only when the last
    one left its slot untouched and since then no parameter moved, the state tree did not
    change (`noteTreeChanged`) and nothing else touched the slot. Message thread. */
class HistoryIdleGate
{
public:
    HistoryIdleGate (WorkspaceHistory& history, juce::AudioProcessor& processor);

    /** Calls `history.tick()` when it could change something. */
    void tick();

    /** From the state tree's listener (message thread). */
    void noteTreeChanged() noexcept { treeChanged.store (true, std::memory_order_relaxed); }

private:
    struct SlotMark
    {
        juce::ValueTree stable;
        juce::ValueTree candidate;
        int stableTicks = 0;
        int active = 0;
        juce::int64 revision = 0;
    };

    [[nodiscard]] SlotMark mark();
    [[nodiscard]] bool sameSlot (const SlotMark& a, const SlotMark& b) const noexcept;
    [[nodiscard]] bool parametersMoved();

    WorkspaceHistory& history;
    juce::AudioProcessor& processor;
    std::vector<float> lastValues;
    std::atomic<bool> treeChanged { true };
    bool isQuiet = false;
    SlotMark quietMark;
};
} // namespace meridian
