/*
 * Collects hand-placed weights for a small WaveNet, then either evaluates them directly or writes
 * them out as a config object and a flat list. The add methods accumulate into zeroed matrices
 * that the constructor sizes, and run(), config() and weights() read the same matrices without
 * changing them. The index order inside each matrix is shared by the add methods, run() and
 * weights(), so it can change only in all of them together. Wiring calls may come in any order,
 * except that setHeadTaps() replaces the taps, so scaleHead() must follow it to affect them.
 */
#include "tools/factory/WaveNetSketch.h"

#include <cassert>
#include <cmath>

namespace vesper::factory
{
namespace
{
double asStored (double weight) { return static_cast<double> (static_cast<float> (weight)); }
} // namespace

WaveNetSketch::WaveNetSketch (int channels, const std::vector<LayerShape>& shapes, int headTaps)
    : width (channels), head (index (headTaps), 0.0)
{
    assert (channels >= 1 && headTaps >= 1);
    // The last tap reads the newest sample, so a head of { 0, 0, 0, 1 } passes the skip sum
    // through with no delay.
    head.back() = 1.0;
    const auto count = index (width);
    for (const auto& shape : shapes)
    {
        assert (shape.kernel >= 1 && shape.dilation >= 1);
        Layer layer;
        layer.shape = shape;
        // Zeroed matrices make an unwired weight cost nothing in run(), which drops zeros before
        // its sample loops.
        layer.taps.assign (count * count * index (shape.kernel), 0.0);
        layer.convBias.assign (count, 0.0);
        layer.mix1x1.assign (count * count, 0.0);
        layer.mix1x1Bias.assign (count, 0.0);
        layer.skip.assign (count, 0.0);
        layers.push_back (std::move (layer));
    }
}

double& WaveNetSketch::tapAt (Layer& layer, int row, int source, int tap)
{
    // The tap runs fastest, then the source, then the row. With width 2 and kernel 3, row 1,
    // source 0 and tap 2 land at (1 x 2 + 0) x 3 + 2 = 8. run() spells out the same formula.
    return layer.taps[(index (row) * index (width) + index (source)) * index (layer.shape.kernel) + index (tap)];
}

void WaveNetSketch::addTap (int layer, int row, int sourceRegister, int tap, double weight)
{
    assert (layer >= 0 && layer < layerCount() && row >= 0 && row < width && sourceRegister >= 0 && sourceRegister < width);
    auto& target = layers[index (layer)];
    assert (tap >= 0 && tap < target.shape.kernel);
    // Repeated calls on one place sum: 0.5 and then 0.25 leave 0.75.
    tapAt (target, row, sourceRegister, tap) += weight;
}

void WaveNetSketch::addBias (int layer, int row, double bias) { layers[index (layer)].convBias[index (row)] += bias; }

void WaveNetSketch::addResidual (int layer, int targetRegister, int row, double gain)
{
    // The matrix is stored by target register, then by row; swapping the two arguments still gives
    // a valid index but wires the transpose.
    layers[index (layer)].mix1x1[index (targetRegister) * index (width) + index (row)] += gain;
}

void WaveNetSketch::addResidualBias (int layer, int targetRegister, double offset)
{
    layers[index (layer)].mix1x1Bias[index (targetRegister)] += offset;
}

void WaveNetSketch::addSkip (int layer, int row, double weight) { layers[index (layer)].skip[index (row)] += weight; }

void WaveNetSketch::addSkipBias (int layer, double bias) { layers[index (layer)].skipBias += bias; }

void WaveNetSketch::setHeadTaps (const std::vector<double>& taps)
{
    // The tap count is fixed at construction, and a different length would change the receptive
    // field and the exported kernel size.
    assert (taps.size() == head.size());
    head = taps;
}

void WaveNetSketch::addHeadBias (double bias) { headBias += bias; }

void WaveNetSketch::scaleHead (double factor)
{
    // The head is linear, so scaling its taps and its bias together scales the whole output;
    // leaving out the bias would shift the output's offset relative to the signal.
    for (auto& tap : head)
        tap *= factor;
    headBias *= factor;
}

int WaveNetSketch::receptiveField() const noexcept
{
    // Counts the past samples behind the current one. A head of 5 taps gives 4, and a layer with
    // kernel 3 and dilation 4 adds 8, so the two together reach back 12.
    int field = static_cast<int> (head.size()) - 1;
    for (const auto& layer : layers)
        field += (layer.shape.kernel - 1) * layer.shape.dilation;
    return field;
}

std::vector<double> WaveNetSketch::run (const std::vector<float>& input) const
{
    struct Tap
    {
        int source;
        std::size_t lag;
        double weight;
    };

    const auto length = input.size();
    const auto count = index (width);
    std::vector<std::vector<double>> registers (count, std::vector<double> (length, 0.0));
    // Matches the first weights that weights() writes, a 1 for register 0 and zeros for the
    // others.
    for (std::size_t t = 0; t < length; ++t)
        registers[0][t] = input[t];

    std::vector<double> skip (length, 0.0);
    std::vector<std::vector<double>> rows (count, std::vector<double> (length, 0.0));
    std::vector<bool> isWired (count);
    for (const auto& layer : layers)
    {
        const auto kernel = index (layer.shape.kernel);
        // All rows are computed before any register changes. Merging this loop with the next would
        // let a later row read what an earlier row of the same layer had just added.
        for (std::size_t row = 0; row < count; ++row)
        {
            std::vector<Tap> taps;
            // Tap indices run from oldest to newest. With kernel 3 and dilation 4, tap 0 has a lag
            // of 8 samples and tap 2 a lag of 0.
            for (std::size_t c = 0; c < count; ++c)
                for (std::size_t k = 0; k < kernel; ++k)
                    if (const double weight = layer.taps[(row * count + c) * kernel + k]; weight != 0.0)
                        taps.push_back ({ static_cast<int> (c), (kernel - 1 - k) * index (layer.shape.dilation), asStored (weight) });
            const double bias = asStored (layer.convBias[row]);
            // A row with no taps and no bias is tanh (0): silent, whatever it feeds.
            isWired[row] = ! taps.empty() || bias != 0.0;
            if (! isWired[row])
                continue;
            auto& activated = rows[row];
            for (std::size_t t = 0; t < length; ++t)
            {
                double z = bias;
                // Samples before the start count as zero, even in a register that carries an
                // offset, so the first receptiveField() outputs can differ from the settled ones.
                // The test also keeps the unsigned subtraction from wrapping.
                for (const auto& tap : taps)
                    if (t >= tap.lag)
                        z += tap.weight * registers[index (tap.source)][t - tap.lag];
                activated[t] = std::tanh (z);
            }
        }
        for (std::size_t row = 0; row < count; ++row)
        {
            // An unwired row was not recomputed, so its buffer may still hold an earlier layer's
            // values and must not be read.
            if (! isWired[row])
                continue;
            for (std::size_t r = 0; r < count; ++r)
                if (const double gain = asStored (layer.mix1x1[r * count + row]); gain != 0.0)
                    for (std::size_t t = 0; t < length; ++t)
                        registers[r][t] += gain * rows[row][t];
            if (const double weight = asStored (layer.skip[row]); weight != 0.0)
                for (std::size_t t = 0; t < length; ++t)
                    skip[t] += weight * rows[row][t];
        }
        // Offsets go in after the rows have read the registers, so they first reach the next
        // layer.
        for (std::size_t r = 0; r < count; ++r)
            if (const double offset = asStored (layer.mix1x1Bias[r]); offset != 0.0)
                for (auto& value : registers[r])
                    value += offset;
        const double skipBias = asStored (layer.skipBias);
        for (auto& value : skip)
            value += skipBias;
    }

    // The head's bias is the starting value. With 3 taps, tap 0 reads two samples back and so
    // starts at t = 2; an input shorter than that skips the tap.
    std::vector<double> output (length, asStored (headBias));
    const auto taps = head.size();
    for (std::size_t k = 0; k < taps; ++k)
        if (const double weight = asStored (head[k]); weight != 0.0)
            for (std::size_t t = taps - 1 - k; t < length; ++t)
                output[t] += weight * skip[t - (taps - 1 - k)];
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
    // The bottleneck equals the channel count because each layer has as many rows as registers.
    // The sizes and the active and bias flags here decide how many weights a loader expects, so
    // they must agree with the blocks that weights() writes.
    nlohmann::json array = {
        { "input_size", 1 },
        { "condition_size", 1 },
        { "channels", width },
        { "bottleneck", width },
        { "kernel_sizes", kernels },
        { "dilations", dilations },
        { "activation", "Tanh" },
        { "gating_mode", "none" },
        { "head", { { "out_channels", 1 }, { "kernel_size", static_cast<int> (head.size()) }, { "bias", true } } },
        { "layer1x1", { { "active", true }, { "groups", 1 } } },
        { "head1x1", { { "active", true }, { "out_channels", 1 }, { "groups", 1 } } },
    };
    return { { "layers", nlohmann::json::array ({ array }) }, { "head_scale", 1.0 } };
}

std::vector<double> WaveNetSketch::weights() const
{
    // The list has no markers, so only order and length tell the blocks apart. Width 2, one layer
    // of kernel 3 and a one-tap head give 2 + (12 + 2 + 2 + 4 + 2 + 2 + 1) + 3 = 30 values.
    std::vector<double> out;
    // Rechannel 1 -> width: the input lands in register 0.
    out.push_back (1.0);
    out.insert (out.end(), index (width - 1), 0.0);
    for (const auto& layer : layers)
    {
        out.insert (out.end(), layer.taps.begin(), layer.taps.end());
        out.insert (out.end(), layer.convBias.begin(), layer.convBias.end());
        // These zeros hold the block's place; without them each later weight would be read from
        // the wrong position.
        out.insert (out.end(), index (width), 0.0); // condition mixer: unused
        out.insert (out.end(), layer.mix1x1.begin(), layer.mix1x1.end());
        out.insert (out.end(), layer.mix1x1Bias.begin(), layer.mix1x1Bias.end());
        out.insert (out.end(), layer.skip.begin(), layer.skip.end());
        out.push_back (layer.skipBias);
    }
    out.insert (out.end(), head.begin(), head.end());
    out.push_back (headBias);
    out.push_back (1.0); // head_scale
    return out;
}
} // namespace vesper::factory
