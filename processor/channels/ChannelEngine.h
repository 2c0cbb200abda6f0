#pragma once

#include "processor/channels/Channels.h"
#include "processor/edition/ProductEngine.h"

#include <functional>
#include <memory>

namespace meridian
{
class AmpProcessor;
}

namespace meridian::channels
{
/** The processor's channel engine: keeps the channel parameter, the channel tree and the device
    in step. A host move of the parameter switches on the next tick; a tree changed under an
    unchanged parameter (undo, restore) moves the parameter instead. Message thread. */
class Engine final : public ProductEngine
{
public:
    Engine (AmpProcessor& processor, const ChannelDef& def);

    void poll() override;
    void stateRestored() override;
    void forgetCabinetRequest() override { channels.forgetCabinetRequest(); }
    bool usesCabinetSlots() const override { return channels.def.usesCabinetSlots; }
    std::optional<float> blendOverride() const override;

    /** Stores the outgoing channel, restores `index` (clamped) from its snapshot or defaults and
        selects its device. */
    void selectChannel (int index);
    /** Pins the edition's fixed settings; a `fresh` tree also gets the channel's defaults. */
    void resetToDefaults (bool fresh);
    int knownChannelIndex() const noexcept { return knownChannel; }
    /** The console's opening step, in one history transaction: rescans the response files,
        gives only a channel tree that had to be made its defaults (opening an editor never
        resets the player's sound), then brings device and cabinet in line. */
    void prepareForEditor();
    /** Remakes a missing channel tree (after a history step), in one history transaction. */
    void repairChannelTree();

    Channels channels;
    std::function<void()> onChannelChanged;

private:
    int parameterChannel() const;
    void moveParameterToActive();

    AmpProcessor& processor;
    juce::RangedAudioParameter* channelParameter = nullptr;
    int knownChannel = 0;
};

/** The product's engine hook for an edition with channels. */
void makeVesperEngine (std::unique_ptr<ProductEngine>& engine, AmpProcessor& processor);
} // namespace meridian::channels
