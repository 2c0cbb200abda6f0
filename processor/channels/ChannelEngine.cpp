/*
 * Switches the amp between channels by keeping the channel parameter, the active index in the
 * channel tree, and the device and cabinet in agreement. Each poll compares parameter and tree,
 * and knownChannel, the parameter's channel when last looked at, tells which of the two moved. A
 * moved parameter leads to a full switch: the outgoing channel is stored, the index changes and
 * the incoming channel is restored. A moved tree pulls the parameter after it.
 */
#include "processor/channels/ChannelEngine.h"

#include "capture/block/CapturedBlock.h"
#include "processor/AmpProcessor.h"
#include "resources/ChannelTreeKeys.h"
#include "resources/ChoiceLists.h"
#include "resources/ParameterIds.h"

namespace meridian::channels
{
Engine::Engine (AmpProcessor& processorIn, const ChannelDef& def)
    : channels (processorIn, def), processor (processorIn)
{
    channelParameter = processor.parameterState().getParameter (def.channelParamId);
    // The argument is evaluated first, so the tree and its active channel exist before any default
    // is written, and the result true makes this a fresh reset.
    if (! channels.existingChannelTree().isValid())
        resetToDefaults (channels.ensureChannelTree());
    channels.applyActiveChannel();
    moveParameterToActive();
}

int Engine::parameterChannel() const
{
    // Without a parameter the tree's own channel is reported, so poll finds no difference to act
    // on.
    if (channelParameter == nullptr)
        return channels.activeChannel();
    return channels.clampChannel (juce::roundToInt (channelParameter->convertFrom0to1 (channelParameter->getValue())));
}

void Engine::moveParameterToActive()
{
    const int a = channels.activeChannel();
    if (channelParameter != nullptr && parameterChannel() != a)
        channelParameter->setValueNotifyingHost (channelParameter->convertTo0to1 (static_cast<float> (a)));
    // Recorded even when nothing was written, so that a later change of the tree alone is
    // recognised by the unchanged parameter.
    knownChannel = parameterChannel();
}

std::optional<float> Engine::blendOverride() const
{
    if (channels.numChannels() == 0)
        return std::nullopt;
    const auto& spec = channels.def.specs[static_cast<std::size_t> (channels.activeChannel())];
    if (spec.blendFixed && spec.ampBlendWet)
        return spec.ampBlendWet;
    return std::nullopt;
}

void Engine::resetToDefaults (bool fresh)
{
    const int a = channels.activeChannel();
    auto set = [this] (const char* id, float value) { channels.setParameter (id, value); };
    if (fresh)
        set (ids::tunerOn, 1.0f);
    for (const char* id : { ids::preampOn, ids::delayOn, ids::delaySync, ids::delayHostTempo, ids::reverbOn })
        set (id, 1.0f);
    // A reset that isn't fresh skips this block and leaves reverb type and mix, cabinet switch,
    // boost, delay mix and selectors as the player has them.
    if (fresh)
    {
        set (ids::reverbType, channels.defaultValue (a, ids::reverbType));
        if (channels.numChannels() > 0 && channels.def.specs[static_cast<std::size_t> (a)].reverbMix)
            set (ids::reverbMix, channels.defaultValue (a, ids::reverbMix));
        set (ids::cabOn, 1.0f);
        set (ids::preampBoost, 0.0f);
        for (const char* id : { ids::delayMix, ids::preampSelectors[0], ids::preampSelectors[1] })
            set (id, channels.defaultValue (a, id));
    }
    if (! processor.getProduct().isBass())
    {
        set (ids::preampEqMode, static_cast<float> (std::max (0, eqModeChoices.indexOf ("Device Tone"))));
        for (const char* id : { ids::preampEqLoDb, ids::preampEqBandDb[0], ids::preampEqHiDb })
            set (id, 0.0f);
    }
    set (ids::cabHpfHz, 80.0f);
    set (ids::cabLpfHz, 7000.0f);
    // Written last, so an edition's own default wins over a fixed value above for the same id.
    for (const auto& [id, value] : channels.def.parameterDefaults)
        channels.setParameter (id, value);
}

void Engine::selectChannel (int index)
{
    const int i = channels.clampChannel (index);
    const int cur = channels.activeChannel();
    if (i != cur)
    {
        auto& block = processor.getCapturedBlock();
        const bool heldNamedDevice = block.missingDevice.isNotEmpty();
        auto tree = channels.channelTree();
        const int d = channels.deviceIndexOf (i);
        const auto& deviceId = channels.def.specs[static_cast<std::size_t> (i)].deviceId;

        if (d < 0)
        {
            // The snapshot reads the live parameters and the active index, so it has to be stored
            // before the index moves.
            channels.storeSnapshot (channels.snapshotFor (tree, channels.snapshotIndex (cur)));
            tree.setProperty (keys::activeChannel, i, nullptr);
            channels.restoreSnapshot (i, channels.snapshotFor (tree, channels.snapshotIndex (i)));
            const int p = juce::roundToInt (channels.readParameter (ids::preampDevice));
            if (deviceId.isNotEmpty() && (deviceId != block.missingDevice || p != block.selectedIndex))
            {
                // The channel's device is not in the library: the block is told its id as the
                // missing one and selects again, unless it already holds both that id and that
                // position.
                block.missingDevice = deviceId;
                block.select (p);
            }
            else if (deviceId.isEmpty() && block.missingDevice.isNotEmpty())
            {
                block.missingDevice = {};
                block.selectedIndex = -1;
            }
            auto& state = processor.parameterState().state;
            // The stored position names belong to the knobs of the device being left.
            for (int k = 1; k <= 6; ++k)
                state.removeProperty (juce::Identifier ("preamp_meas" + juce::String (k) + "_pos"), nullptr);
            // Forced, because the device parameter may not have moved, and an unchanged value
            // would end the call before the names are written.
            channels.applyAndRememberDevice (true);
        }
        else
        {
            // Two channels sharing a snapshot, such as 2 and 3 of a paired edition, carry the knob
            // values across by position instead of restoring stored ones.
            const bool withinPair = ! heldNamedDevice && channels.def.paired && channels.snapshotIndex (cur) == channels.snapshotIndex (i);
            // Read before the index moves, since the knob ids are looked up for the active
            // channel.
            const auto taken = channels.knobValues();
            channels.storeSnapshot (channels.snapshotFor (tree, channels.snapshotIndex (cur)));
            tree.setProperty (keys::activeChannel, i, nullptr);
            if (heldNamedDevice)
            {
                block.missingDevice = {};
                block.selectedIndex = -1;
            }
            channels.setParameter (ids::preampDevice, static_cast<float> (d));
            if (withinPair)
            {
                channels.applyKnobValues (i, taken);
                channels.applyForcedSelectorsAndBlend (i);
            }
            else
            {
                channels.restoreSnapshot (i, channels.snapshotFor (tree, channels.snapshotIndex (i)));
            }
            channels.applyAndRememberDevice (heldNamedDevice);
        }
    }
    moveParameterToActive();
}

void Engine::repairChannelTree()
{
    auto& history = processor.getHistory();
    history.beginTransaction();
    if (! channels.existingChannelTree().isValid())
        resetToDefaults (channels.ensureChannelTree());
    channels.applyActiveChannel();
    moveParameterToActive();
    history.endTransaction();
}

void Engine::prepareForEditor()
{
    auto& history = processor.getHistory();
    history.beginTransaction();
    // The list must be fresh first: both calls below may look up response files in it.
    channels.rescanIrFiles();
    if (channels.ensureChannelTree())
        resetToDefaults (true);
    channels.applyActiveChannel();
    history.endTransaction();
}

void Engine::poll()
{
    // A MIDI program change picks the channel of its number (clamped).
    if (const int program = processor.takeMidiProgram(); program >= 0 && channelParameter != nullptr)
        channelParameter->setValueNotifyingHost (channelParameter->convertTo0to1 (static_cast<float> (channels.clampChannel (program))));

    if (! channels.existingChannelTree().isValid())
    {
        repairChannelTree();
    }
    else
    {
        const int p = parameterChannel();
        const int a = channels.activeChannel();
        if (p == a)
        {
            knownChannel = p;
            return;
        }
        // Example: parameter 1, known 1, tree 2 after an undo moves the parameter to 2, while
        // parameter 2, known 1, tree 1 switches to channel 2.
        if (p == knownChannel)
        {
            auto& history = processor.getHistory();
            history.beginTransaction();
            moveParameterToActive(); // the tree wins
            history.endTransaction();
        }
        else
        {
            selectChannel (p);
        }
    }
    // Reached after a repair, a pull or a switch; a tick on which both agree has already returned,
    // so the callback stays quiet then.
    knownChannel = parameterChannel();
    if (onChannelChanged)
        onChannelChanged();
}

// Takes the restored parameter as already seen, so if the restored tree disagrees, the next poll
// follows the tree.
void Engine::stateRestored() { knownChannel = parameterChannel(); }

void makeVesperEngine (std::unique_ptr<ProductEngine>& engine, AmpProcessor& processor)
{
    engine = std::make_unique<Engine> (processor, vesperChannelDef());
}
} // namespace meridian::channels
