/*
 * Adapts a captured block to the PreampDeviceView interface that PreampChoices works through. It
 * caches nothing: the calls go straight to the block's fields and methods, so the answers follow
 * the block's present state.
 */
#pragma once

#include "capture/block/CapturedBlock.h"
#include "processor/captures/PreampChoices.h"

namespace meridian
{
/** The preamp names' view of the captured block: its device table, selection, missing device and
    the current device's knobs. Message thread. */
class CapturedBlockView final : public PreampDeviceView
{
public:
    explicit CapturedBlockView (core::CapturedBlock& blockIn) : block (blockIn) {}

    int indexOfDevice (const juce::String& name) const override { return block.findDeviceIndex (name); }
    juce::String missingDeviceName() const override { return block.missingDevice; }
    void setMissingDeviceName (const juce::String& name) override { block.missingDevice = name; }
    int selectedIndex() const override { return block.selectedIndex; }
    // Overwrites the stored index and nothing else, whereas select goes through the block's own
    // select, under its lock when it has one.
    void setSelectedIndex (int index) override { block.selectedIndex = index; }
    void select (int index) override;
    juce::String currentDeviceName() const override { return block.selectedName; }
    juce::String currentPackName() const override { return block.pack != nullptr ? block.pack->displayName() : juce::String(); }
    bool isDeviceLoaded() const override { return block.player.rigLoaded; }
    std::vector<KnobRecord> knobRecords() const override;

private:
    // Not owned; the block must outlive this view.
    core::CapturedBlock& block;
};
} // namespace meridian
