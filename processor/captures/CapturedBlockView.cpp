/*
 * Applies device selections to the captured block and copies its tone table into knob records.
 */
#include "processor/captures/CapturedBlockView.h"

namespace meridian
{
void CapturedBlockView::select (int index)
{
    std::unique_lock<std::mutex> hold;
    // A block without a changeLock is selected unlocked; otherwise the mutex is held until select
    // returns.
    if (block.changeLock != nullptr)
        hold = std::unique_lock<std::mutex> (*block.changeLock);
    block.select (index);
}

std::vector<PreampDeviceView::KnobRecord> CapturedBlockView::knobRecords() const
{
    std::vector<KnobRecord> records;
    for (const auto& tone : block.player.tones())
    {
        KnobRecord record;
        record.name = juce::String::fromUTF8 (tone.name.data(), static_cast<int> (tone.name.size()));
        // Above zero this marks a numbered dial, for which PreampChoices stores no position name.
        record.scaleSize = tone.sweep;
        for (const auto& position : tone.positions)
            record.positions.add (juce::String::fromUTF8 (position.value.data(), static_cast<int> (position.value.size())));
        records.push_back (std::move (record));
    }
    return records;
}
} // namespace meridian
