#include "tools/factory/WaveNetSketch.h"

#include <cassert>
#include <cmath>

namespace vesper::factory
{
namespace
{
std::size_t index (int value) { return static_cast<std::size_t> (value); }
} // namespace

WaveNetSketch::WaveNetSketch (const std::vector<LayerShape>& shapes)
    : width (static_cast<int> (shapes.size()) + 1)
{
    const auto channelCount = index (width);
    for (const auto& shape : shapes)
    {
        assert (shape.kernel >= 1 && shape.dilation >= 1);
        Layer layer;
        layer.shape = shape;
        layer.taps.assign (channelCount * channelCount * index (shape.kernel), 0.0);
        layer.convBias.assign (channelCount, 0.0);
        layer.mix1x1.assign (channelCount * channelCount, 0.0);
        layer.mix1x1Bias.assign (channelCount, 0.0);
        layers.push_back (std::move (layer));
    }
    head.assign (channelCount, 0.0);
}

double& WaveNetSketch::tapAt (Layer& layer, int row, int input, int tap)
{
    const auto kernel = index (layer.shape.kernel);
    return layer.taps[(index (row) * index (width) + index (input)) * kernel + index (tap)];
}

void WaveNetSketch::addTap (int layer, int sourceRegister, int tap, double weight)
{
    assert (layer >= 0 && layer < layerCount() && sourceRegister >= 0 && sourceRegister <= layer);
    auto& target = layers[index (layer)];
    assert (tap >= 0 && tap < target.shape.kernel);
    tapAt (target, layer, sourceRegister, tap) += weight;
}

void WaveNetSketch::addBias (int layer, double bias) { layers[index (layer)].convBias[index (layer)] += bias; }

void WaveNetSketch::setOutput (int layer, double gain, double offset)
{
    auto& target = layers[index (layer)];
    target.mix1x1[index (layer + 1) * index (width) + index (layer)] = gain;
    target.mix1x1Bias[index (layer + 1)] = offset;
}

void WaveNetSketch::addHead (int layer, double weight) { head[index (layer)] += weight; }

void WaveNetSketch::addHeadBias (double bias) { headBias += bias; }

void WaveNetSketch::scaleHead (double factor)
{
    for (auto& weight : head)
        weight *= factor;
    headBias *= factor;
}

int WaveNetSketch::receptiveField() const noexcept
{
    int field = 0;
    for (const auto& layer : layers)
        field += (layer.shape.kernel - 1) * layer.shape.dilation;
    return field;
}

std::vector<double> WaveNetSketch::run (const std::vector<float>& input) const
{
    struct Tap
    {
        int source;
        int lag;
        double weight;
    };

    const auto length = input.size();
    std::vector<std::vector<double>> registers (index (width), std::vector<double> (length, 0.0));
    for (std::size_t t = 0; t < length; ++t)
        registers[0][t] = input[t];

    std::vector<double> output (length, 0.0);
    for (int j = 0; j < layerCount(); ++j)
    {
        const auto& layer = layers[index (j)];
        std::vector<Tap> taps;
        for (int c = 0; c <= j; ++c)
            for (int k = 0; k < layer.shape.kernel; ++k)
            {
                const double weight = layer.taps[(index (j) * index (width) + index (c)) * index (layer.shape.kernel) + index (k)];
                if (weight != 0.0)
                    taps.push_back ({ c, (layer.shape.kernel - 1 - k) * layer.shape.dilation,
                                      static_cast<double> (static_cast<float> (weight)) });
            }
        const auto bias = static_cast<double> (static_cast<float> (layer.convBias[index (j)]));
        const auto gain = static_cast<double> (static_cast<float> (layer.mix1x1[index (j + 1) * index (width) + index (j)]));
        const auto offset = static_cast<double> (static_cast<float> (layer.mix1x1Bias[index (j + 1)]));
        const auto headWeight = static_cast<double> (static_cast<float> (head[index (j)]));
        auto& target = registers[index (j + 1)];
        for (std::size_t t = 0; t < length; ++t)
        {
            double z = bias;
            for (const auto& tap : taps)
                if (t >= index (tap.lag))
                    z += tap.weight * registers[index (tap.source)][t - index (tap.lag)];
            const double activated = std::tanh (z);
            target[t] = gain * activated + offset;
            output[t] += headWeight * activated;
        }
    }
    const auto bias = static_cast<double> (static_cast<float> (headBias));
    for (auto& sample : output)
        sample += bias;
    return output;
}

nlohmann::json WaveNetSketch::config() const
{
    nlohmann::json kernels = nlohmann::json::array();
    nlohmann::json dilations = nlohmann::json::array();
    for (const auto& layer : layers)
    {
        kernels.push_back (layer.shape.kernel);
        dilations.push_back (layer.shape.dilation);
    }
    nlohmann::json array = {
        { "input_size", 1 },
        { "condition_size", 1 },
        { "channels", width },
        { "bottleneck", width },
        { "kernel_sizes", kernels },
        { "dilations", dilations },
        { "activation", "Tanh" },
        { "gating_mode", "none" },
        { "head", { { "out_channels", 1 }, { "kernel_size", 1 }, { "bias", true } } },
        { "layer1x1", { { "active", true }, { "groups", 1 } } },
    };
    return { { "layers", nlohmann::json::array ({ array }) }, { "head_scale", 1.0 } };
}

std::vector<double> WaveNetSketch::weights() const
{
    std::vector<double> out;
    // Rechannel 1 -> width: the input lands in register 0.
    out.push_back (1.0);
    out.insert (out.end(), index (width - 1), 0.0);
    for (const auto& layer : layers)
    {
        out.insert (out.end(), layer.taps.begin(), layer.taps.end());
        out.insert (out.end(), layer.convBias.begin(), layer.convBias.end());
        out.insert (out.end(), index (width), 0.0); // condition mixer: unused
        out.insert (out.end(), layer.mix1x1.begin(), layer.mix1x1.end());
        out.insert (out.end(), layer.mix1x1Bias.begin(), layer.mix1x1Bias.end());
    }
    out.insert (out.end(), head.begin(), head.end());
    out.push_back (headBias);
    out.push_back (1.0); // head_scale
    return out;
}
} // namespace vesper::factory
