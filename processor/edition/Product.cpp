/*
 * Defines the edition's constant record and the hooks it points to. One hook copies the default
 * channel's settings into the layout options, the other adds the channel choice parameter; both
 * read the same channel definition, so the layout's defaults and the channel list agree.
 */
#include "processor/edition/Product.h"

#include "processor/AmpProcessor.h"
#include "processor/parameters/ParameterLayout.h"
#include "processor/channels/ChannelDef.h"
#include "processor/channels/ChannelEngine.h"
#include "resources/ChoiceLists.h"
#include "resources/ParameterIds.h"

namespace meridian
{
namespace
{
void readVesperChannelSettings (LayoutOptions& options)
{
    const auto& def = channels::vesperChannelDef();
    if (def.specs.empty())
        return;
    // The default channel is clamped to the list: with 4 specs, 9 becomes 3. The empty list was
    // ruled out above, since it has no valid index.
    const auto& channel = def.specs[static_cast<std::size_t> (
        juce::jlimit (0, static_cast<int> (def.specs.size()) - 1, def.defaultChannel))];
    options.defaultDeviceId = channel.deviceId;
    options.reverbType = channel.reverbType;
    options.delayMix = channel.delayMix;
    if (channel.reverbMix)
        options.reverbMix = *channel.reverbMix;
    if (def.outBoostDefault)
        options.outBoost = *def.outBoostDefault;
    if (channel.ampBlendWet)
        options.ampBlendWet = *channel.ampBlendWet;

    // Switches count as on above 0.5, while the compressor amount is taken as it is. Ids not named
    // here are ignored.
    for (const auto& [id, value] : def.parameterDefaults)
    {
        const bool on = value > 0.5f;
        if (id == ids::comp) options.compAmount = value;
        else if (id == ids::bassLpfOn) options.bassLpfOn = on;
        else if (id == ids::compOn) options.compOn = on;
        else if (id == ids::filterPresent) options.filterPresent = on;
        else if (id == ids::reverbPresent) options.reverbPresent = on;
        else if (id == ids::compPresent) options.compPresent = on;
        else if (id == ids::octavePresent) options.octavePresent = on;
    }
}

void addVesperParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    const auto& def = channels::vesperChannelDef();
    juce::StringArray names;
    for (const auto& spec : def.specs)
        names.add (spec.name);
    // The parameter's value is an index into the names, so reordering the specs changes which
    // channel a saved value selects.
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { def.channelParamId, 1 },
                                                              "Channel", names, def.defaultChannel));
}

} // namespace

const Product& vesperProduct() noexcept
{
    // Built once on first use, which the language makes safe across threads; fields not set here
    // keep the header's defaults.
    static const Product product = []
    {
        Product p;
        p.key = "VesperAmp";
        p.makeEditor = makeVesperEditor;
        p.addParameters = addVesperParameters;
        p.makeEngine = channels::makeVesperEngine;
        p.inputZeroKey = "vesper_input_zero";
        p.readChannelSettings = readVesperChannelSettings;
        p.hasTuner = true;
        p.kind = EditionKind::guitar;
        p.tunerLowestHz = 40.0;
        p.litByGuitarDefault = false;
        p.version = "1.0.0";
        return p;
    }();
    return product;
}
} // namespace meridian
