/*
 * Parses a convolutional model's settings, loads its flat weight list and runs audio through it
 * block by block. Parsing bounds the sizes, and the constructor accepts exactly the number of
 * weights that the config implies, read in file order. At run time each block copies its input
 * into its own history, convolves from there into the shared work signal, then normalises and
 * activates work in place. The next block reads work, and the head turns the last result into the
 * outputs. resizeState must have sized the signals before processBlock runs.
 */
#include "capture/nam/models/ConvNet.h"

#include "capture/nam/detail/JsonRead.h"
#include "capture/nam/detail/Limits.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace quillmark::nam
{
ConvNetConfig ConvNetConfig::parse (const nlohmann::json& config)
{
    using namespace detail;
    ConvNetConfig c;
    c.channels = readIntKey (config, "channels", "ConvNet config", 1, limits::maxChannels);
    c.dilations = readIntArray (requireKey (config, "dilations", "ConvNet config"), "ConvNet config 'dilations'", 1,
                                limits::maxDilation);
    if (c.dilations.empty())
        throw std::runtime_error ("ConvNet config 'dilations' is empty");
    if ((long long) c.dilations.size() > limits::maxLayers)
        throw std::runtime_error ("ConvNet has too many blocks");
    c.batchnorm = readBoolKey (config, "batchnorm", "ConvNet config");
    c.activation = Activation::parse (requireKey (config, "activation", "ConvNet config"));
    c.activation.checkChannels (c.channels);
    c.groups = readIntKeyOr (config, "groups", "ConvNet config", 1, limits::maxChannels, 1);
    c.inChannels = readIntKeyOr (config, "in_channels", "ConvNet config", 1, limits::maxChannels, 1);
    c.outChannels = readIntKeyOr (config, "out_channels", "ConvNet config", 1, limits::maxChannels, 1);
    long long history = 0;
    // Block 0 stores the input channels and later blocks store the hidden ones. With 1 input, 8
    // channels and dilations 1 and 2 the charge is 1 * 5 + 8 * 9 = 77.
    for (size_t b = 0; b < c.dilations.size(); ++b)
        history += (long long) (b == 0 ? c.inChannels : c.channels) * (4LL * c.dilations[b] + 1);
    detail::chargeState (history);
    return c;
}

long long ConvNetConfig::weightCount() const noexcept
{
    long long total = 0;
    for (size_t b = 0; b < dilations.size(); ++b)
    {
        const long long in = b == 0 ? inChannels : channels;
        // Batch-norm replaces the convolution's bias with four values per channel and one shared
        // epsilon, so 8 channels add 33 numbers.
        total += convWeightCount (in, channels, 2, ! batchnorm, groups) + (batchnorm ? 4LL * channels + 1 : 0);
    }
    return total + (long long) outChannels * channels + outChannels;
}

ConvNet::ConvNet (const ConvNetConfig& config, const std::vector<float>& weights, double expectedSampleRate)
    : DSP (config.inChannels, config.outChannels, expectedSampleRate), activation (config.activation)
{
    const long long needed = config.weightCount();
    if (needed != (long long) weights.size())
        throw std::runtime_error ("ConvNet weight mismatch: the config needs " + std::to_string (needed) + " weights, but "
                                  + std::to_string (weights.size()) + " were provided.");
    WeightReader reader (weights.data(), weights.size());
    for (size_t b = 0; b < config.dilations.size(); ++b)
    {
        Block block;
        const int in = b == 0 ? config.inChannels : config.channels;
        block.conv = DenseConv (in, config.channels, 2, config.dilations[b], ! config.batchnorm, config.groups);
        block.conv.load (reader);
        block.history.configure (in, block.conv.lookback());
        if (config.batchnorm)
        {
            const size_t c = (size_t) config.channels;
            std::vector<float> mean (c), var (c), gamma (c), beta (c);
            // The file order is mean, variance, gamma, beta, then epsilon; reading them in another
            // order would still consume the right count but mix up their meanings.
            reader.read (mean.data(), c);
            reader.read (var.data(), c);
            reader.read (gamma.data(), c);
            reader.read (beta.data(), c);
            const float eps = reader.next();
            block.scale.resize (c);
            block.shift.resize (c);
            for (size_t i = 0; i < c; ++i)
            {
                // gamma * (x - mean) / sqrt (eps + var) + beta is folded into x * scale + shift,
                // so a frame costs one multiply and one add per channel.
                block.scale[i] = gamma[i] / std::sqrt (eps + var[i]);
                block.shift[i] = beta[i] - block.scale[i] * mean[i];
                // A zero or negative eps + var can give an infinity or NaN here, which is rejected
                // at load instead of reaching the audio.
                if (! std::isfinite (block.scale[i]) || ! std::isfinite (block.shift[i]))
                    throw std::runtime_error ("ConvNet batch-norm gives a non-finite scale");
            }
        }
        // The count starts at 1 and grows by each dilation, the reach of a kernel of 2: dilations
        // 1, 2 and 4 give 8 samples.
        prewarmSamples += config.dilations[b];
        blocks.push_back (std::move (block));
    }
    head = DenseConv (config.channels, config.outChannels, 1, 1, true, 1);
    head.load (reader);
    reader.expectEnd ("ConvNet");
}

void ConvNet::resizeState (int maxBufferSize)
{
    for (auto& b : blocks)
        b.history.resize (maxBufferSize);
    // One signal serves all blocks because each convolution outputs the same number of channels.
    work.resize (blocks.empty() ? 1 : blocks.front().conv.outChannels(), maxBufferSize);
    out.resize (NumOutputChannels(), maxBufferSize);
}

void ConvNet::processBlock (const float* const* input, float* const* output, int n) noexcept
{
    const std::ptrdiff_t s = work.stride();
    for (size_t b = 0; b < blocks.size(); ++b)
    {
        auto& block = blocks[b];
        float* x = block.history.beginWrite (n);
        const std::ptrdiff_t hs = block.history.stride();
        // Copying into the history first frees work to receive this block's result, and lets the
        // caller use the same buffers for input and output.
        if (b == 0)
            for (int c = 0; c < NumInputChannels(); ++c)
                std::copy (input[c], input[c] + n, x + c * hs);
        else
            copyRows (work.get(), s, x, hs, block.conv.inChannels(), n);
        block.conv.apply (x, hs, work.get(), s, n);
        block.history.commit (n);
        // An empty scale marks a block without batch-norm, whose convolution has its own bias.
        if (! block.scale.empty())
            for (int c = 0; c < block.conv.outChannels(); ++c)
            {
                float* row = work.row (c);
                const float sc = block.scale[(size_t) c], sh = block.shift[(size_t) c];
                for (int t = 0; t < n; ++t)
                    row[t] = row[t] * sc + sh;
            }
        activation.apply (work.get(), s, block.conv.outChannels(), n);
    }
    head.apply (work.get(), s, out.get(), out.stride(), n);
    for (int o = 0; o < NumOutputChannels(); ++o)
        std::copy (out.row (o), out.row (o) + n, output[o]);
}
} // namespace quillmark::nam
