#include "tools/factory/CaptureCost.h"

#include "capture/namz/NamzReader.h"

#include <nlohmann/json.hpp>

#include <array>
#include <stdexcept>
#include <string>

namespace vesper::factory
{
namespace
{
using nlohmann::json;

constexpr std::size_t largestPackedWeights = 1u << 24;

/** Entry `layer` of a key that is one value for all layers or an array of one per layer. */
const json& perLayer (const json& value, std::size_t layer)
{
    return value.is_array() ? value.at (layer) : value;
}

long positive (const json& value)
{
    const auto number = value.get<long>();
    if (number < 1)
        throw std::invalid_argument ("a size below 1");
    return number;
}

/** An active FiLM: its condition mixer (scale, and shift unless turned off) and the scaling. */
long filmMacs (const json& array, const char* key, long conditionSize, long dim)
{
    if (! array.contains (key) || ! array.at (key).is_object() || ! array.at (key).value ("active", true))
        return 0;
    const auto& film = array.at (key);
    const long rows = dim * (film.value ("shift", true) ? 2 : 1);
    return conditionSize * rows / positive (film.value ("groups", json (1))) + dim;
}

std::string gatingOf (const json& array, std::size_t layer)
{
    if (array.contains ("gating_mode"))
        return perLayer (array.at ("gating_mode"), layer).get<std::string>();
    return array.value ("gated", false) ? "gated" : "none";
}

long layerArrayMacs (const json& array)
{
    const long input = positive (array.at ("input_size"));
    const long condition = positive (array.at ("condition_size"));
    const long channels = positive (array.at ("channels"));
    const long bottleneck = array.contains ("bottleneck") ? positive (array.at ("bottleneck")) : channels;
    const auto& dilations = array.at ("dilations");
    const long groupsInput = positive (array.value ("groups_input", json (1)));
    const long groupsMixin = positive (array.value ("groups_input_mixin", json (1)));
    const json layer1x1 = array.value ("layer1x1", json::object());
    const json head1x1 = array.value ("head1x1", json::object());
    const bool residualMixer = layer1x1.value ("active", true);
    const bool skipMixer = head1x1.value ("active", false);
    const long skipWidth = skipMixer ? positive (head1x1.at ("out_channels")) : bottleneck;

    long macs = input * channels; // rechannel
    for (std::size_t j = 0; j < dilations.size(); ++j)
    {
        const long kernel = positive (array.contains ("kernel_sizes") ? array.at ("kernel_sizes").at (j) : array.at ("kernel_size"));
        const long width = gatingOf (array, j) == "none" ? bottleneck : 2 * bottleneck;
        macs += channels * width * kernel / groupsInput + condition * width / groupsMixin;
        if (residualMixer)
            macs += bottleneck * channels / positive (layer1x1.value ("groups", json (1)));
        if (skipMixer)
            macs += bottleneck * skipWidth / positive (head1x1.value ("groups", json (1)));
        const std::array<std::pair<const char*, long>, 8> films { { { "conv_pre_film", channels },
                                                                    { "conv_post_film", width },
                                                                    { "input_mixin_pre_film", condition },
                                                                    { "input_mixin_post_film", width },
                                                                    { "activation_pre_film", width },
                                                                    { "activation_post_film", bottleneck },
                                                                    { "layer1x1_post_film", residualMixer ? channels : 0 },
                                                                    { "head1x1_post_film", skipMixer ? skipWidth : 0 } } };
        for (const auto& [key, dim] : films)
            if (dim > 0)
                macs += filmMacs (array, key, condition, dim);
    }
    const bool headObject = array.contains ("head") && array.at ("head").is_object();
    const long headSize = positive (headObject ? array.at ("head").at ("out_channels") : array.at ("head_size"));
    const long headKernel = headObject ? positive (array.at ("head").at ("kernel_size")) : 1;
    return macs + skipWidth * headSize * headKernel;
}

long modelMacs (const json& model)
{
    if (model.at ("architecture").get<std::string>() != "WaveNet")
        throw std::invalid_argument ("not a WaveNet");
    const auto& config = model.at ("config");
    long macs = 0;
    long lastHeadSize = 1;
    for (const auto& array : config.at ("layers"))
    {
        macs += layerArrayMacs (array);
        lastHeadSize = positive (array.contains ("head") && array.at ("head").is_object() ? array.at ("head").at ("out_channels")
                                                                                           : array.at ("head_size"));
    }
    if (config.contains ("head") && config.at ("head").is_object())
    {
        const auto& head = config.at ("head");
        const auto& kernels = head.at ("kernel_sizes");
        long in = lastHeadSize;
        for (std::size_t q = 0; q < kernels.size(); ++q)
        {
            const long out = positive (q + 1 == kernels.size() ? head.at ("out_channels") : head.at ("channels"));
            macs += in * out * positive (kernels.at (q));
            in = out;
        }
    }
    if (config.contains ("condition_dsp") && config.at ("condition_dsp").is_object())
        macs += modelMacs (config.at ("condition_dsp"));
    return macs;
}
} // namespace

std::optional<long> CaptureCost::macsPerSample (const juce::MemoryBlock& capture)
{
    try
    {
        json model;
        if (namz::isNamz (capture.getData(), capture.getSize()))
        {
            auto decoded = namz::decode (capture.getData(), capture.getSize(), largestPackedWeights);
            if (! decoded.valid)
                return std::nullopt;
            model = std::move (decoded.json);
        }
        else
        {
            const auto* text = static_cast<const char*> (capture.getData());
            model = json::parse (text, text + capture.getSize());
        }
        return modelMacs (model);
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
}
} // namespace vesper::factory
