#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace meridian::channels
{
/** One cabinet slot of an edition: a built-in cabinet by id, or a cabinet described by its parts. */
struct CabSlot
{
    std::optional<juce::String> box;
    bool horn = true;
    std::optional<juce::String> micB;
    std::optional<juce::String> cabinetId;
};

/** One channel: its name, device and effect defaults. */
struct ChannelSpec
{
    juce::String name;
    juce::String deviceId;
    juce::String reverbType;
    std::optional<float> reverbMix;
    float delayMix = 0.0f;
    bool flag = false;
    std::optional<juce::String> selectorName;
    std::optional<juce::String> selectorOption;
    int cabinetSlot = 0;
    std::optional<float> ampBlendWet;
    bool blendFixed = false;
    std::optional<float> preampGain;
};

/** An edition's channels, built once on first use and read-only afterwards. */
struct ChannelDef
{
    juce::String treeName;
    juce::String channelParamId;
    juce::String defaultIrName;
    std::vector<ChannelSpec> specs;
    bool paired = false;
    juce::StringArray extraIds;
    std::vector<std::pair<juce::String, float>> parameterDefaults;
    int defaultChannel = 0;
    bool usesCabinetSlots = false;
    std::vector<CabSlot> cabinetSlots;
    std::optional<float> outBoostDefault;
};

/** The twelve built-in guitar cabinets of the top-12 list, in order. */
extern const std::array<const char*, 12> topCabinetsGuitar;

/** Vesper Amp's channel definition (a function-local static; thread-safe first use). */
const ChannelDef& vesperChannelDef();

/** How many times a channel definition has been built in this process. */
int channelDefBuildCount() noexcept;
} // namespace meridian::channels
