/*
 * Counts a model's multiply-adds by walking its parsed configuration, without running it. A packed
 * capture is decoded to JSON first and a plain one is parsed directly; both then go through
 * modelMacs, which adds up the layer arrays and the head and calls itself for a nested condition
 * model. Errors inside are thrown, and the public method turns them into an empty result.
 */
#include "tools/factory/CaptureCost.h"

#include "capture/nam/models/WaveNetConfig.h"
#include "capture/namz/NamzReader.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace vesper::factory
{
namespace
{
using nlohmann::json;
namespace nam = quillmark::nam;

// 16,777,216, the limit handed to the decoder for packed captures.
constexpr std::size_t largestPackedWeights = 1u << 24;

long layerArrayMacs (const nam::LayerArrayConfig& array)
{
    const long channels = array.channels;
    const long bottleneck = array.bottleneck;
    const long condition = array.conditionSize;
    long macs = array.inputSize * channels; // rechannel
    for (int j = 0; j < array.numLayers(); ++j)
    {
        const long width = array.convWidth (j);
        // Groups divide the weight count because a group's outputs see that group's inputs alone.
        // The product comes before the whole-number division: 8 channels, width 16, kernel 3 and 2
        // groups give 384 / 2 = 192.
        macs += channels * width * array.kernelSizes[static_cast<std::size_t> (j)] / array.groupsInput + condition * width / array.groupsInputMixin;
        if (array.layer1x1Active)
            macs += bottleneck * channels / array.layer1x1Groups;
        if (array.head1x1Active)
            macs += bottleneck * array.skipWidth() / array.head1x1Groups;
        for (int slot = 0; slot < nam::numFilmSlots; ++slot)
        {
            const auto& film = array.films[static_cast<std::size_t> (slot)];
            // A FiLM: its condition mixer (scale, and shift unless turned off), then the scaling.
            if (film.active)
                macs += condition * array.filmDim (slot, j) * (film.shift ? 2 : 1) / film.groups + array.filmDim (slot, j);
        }
    }
    return macs + static_cast<long> (array.skipWidth()) * array.headOutChannels * array.headKernelSize;
}

// The architecture check holds for a nested condition model too: if that is not a WaveNet, the
// throw ends the whole count and no partial sum is returned.
long modelMacs (const json& model)
{
    if (model.at ("architecture").get<std::string>() != "WaveNet")
        throw std::invalid_argument ("not a WaveNet");
    const auto config = nam::WaveNetConfig::parse (model.at ("config"));
    long macs = 0;
    for (const auto& array : config.arrays)
        macs += layerArrayMacs (array);
    if (config.head.has_value())
    {
        long in = config.arrays.back().headOutChannels;
        const auto& kernels = config.head->kernelSizes;
        for (std::size_t q = 0; q < kernels.size(); ++q)
        {
            // Every layer but the last has the head's inner width. With 8 channels in, inner width
            // 4, 1 out and kernels 3 and 5, the head costs 8 x 4 x 3 + 4 x 1 x 5 = 116.
            const long out = q + 1 == kernels.size() ? config.head->outChannels : config.head->channels;
            macs += in * out * kernels[q];
            in = out;
        }
    }
    if (config.conditionDsp.has_value() && config.conditionDsp->is_object())
        macs += modelMacs (*config.conditionDsp);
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
            // The end is passed because the block's text need not finish with a zero.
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
