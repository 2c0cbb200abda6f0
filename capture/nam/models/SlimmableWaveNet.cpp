/*
 * Keeps a full set of weights and swaps the model that runs whenever a size value selects
 * different channel counts. channelsFor maps the size to a count per array, build makes a full or
 * slimmed WaveNet from it, and SetSlimmableSize installs the result. Reset records the rate and
 * block size so that a later replacement can be prepared the same way.
 */
#include "capture/nam/models/SlimmableWaveNet.h"

#include "capture/nam/ModelLoader.h"
#include "capture/nam/models/WaveNet.h"

#include <algorithm>
#include <cmath>

namespace quillmark::nam
{
SlimmableWaveNet::SlimmableWaveNet (const WaveNetConfig& config, std::vector<float> weights, double expectedSampleRate)
    : DSP (config.inChannels, config.outChannels(), expectedSampleRate), fullConfig (config), fullWeights (std::move (weights))
{
    for (const auto& a : fullConfig.arrays)
        currentChannels.push_back (a.channels);
    inner = build (currentChannels);
}

SlimmableWaveNet::~SlimmableWaveNet() = default;

std::unique_ptr<DSP> SlimmableWaveNet::build (const std::vector<int>& channels) const
{
    std::unique_ptr<DSP> model;
    // A WaveNet owns its condition model, so each build creates a new one. It is made from the
    // same description for full and slimmed models.
    auto conditionModel = [this] { return fullConfig.conditionDsp ? get_dsp (*fullConfig.conditionDsp) : nullptr; };
    bool full = true;
    for (size_t i = 0; i < channels.size(); ++i)
        full = full && channels[i] == fullConfig.arrays[i].channels;
    if (full)
        model = std::make_unique<WaveNet> (fullConfig, fullWeights, GetExpectedSampleRate(), conditionModel());
    else
    {
        std::vector<float> slimWeights;
        const WaveNetConfig slim = fullConfig.slimmed (channels, fullWeights, slimWeights);
        model = std::make_unique<WaveNet> (slim, slimWeights, GetExpectedSampleRate(), conditionModel());
    }
    // The setting is passed on before any Reset, because Reset is where it takes effect.
    model->SetPrewarmOnReset (GetPrewarmOnReset());
    return model;
}

std::vector<int> SlimmableWaveNet::channelsFor (double size) const
{
    std::vector<int> result;
    for (const auto& a : fullConfig.arrays)
    {
        if (a.allowedChannels.empty())
        {
            result.push_back (a.channels);
            continue;
        }
        const int n = (int) a.allowedChannels.size();
        // A size that is not finite counts as 1, which selects the last entry.
        const double v = std::clamp (std::isfinite (size) ? size : 1.0, 0.0, 1.0);
        // With choices 4, 8 and 16, size 0.5 gives floor (1.5) = 1 and so 8 channels. Size 1 gives
        // 3, which the minimum brings back to index 2.
        const int index = std::min ((int) std::floor (v * n), n - 1);
        result.push_back (a.allowedChannels[(size_t) index]);
    }
    return result;
}

std::vector<double> SlimmableWaveNet::breakpoints() const
{
    std::vector<double> points;
    for (const auto& a : fullConfig.arrays)
        for (size_t i = 1; i < a.allowedChannels.size(); ++i)
            points.push_back ((double) i / (double) a.allowedChannels.size());
    std::sort (points.begin(), points.end());
    points.erase (std::unique (points.begin(), points.end()), points.end());
    return points;
}

void SlimmableWaveNet::SetSlimmableSize (double size)
{
    auto channels = channelsFor (size);
    // An unchanged choice keeps the running model and its histories.
    if (channels == currentChannels)
        return;
    auto model = build (channels);
    // The new model is reset before it replaces the old one, so an exception from build or Reset
    // leaves the old model in place.
    if (wasReset)
        model->Reset (resetRate, GetMaxBufferSize());
    inner = std::move (model);
    currentChannels = std::move (channels);
}

void SlimmableWaveNet::Reset (double sampleRate, int maxBufferSize)
{
    resetRate = sampleRate;
    SetMaxBufferSize (maxBufferSize);
    inner->Reset (sampleRate, maxBufferSize);
    wasReset = true;
}

void SlimmableWaveNet::prewarm() { inner->prewarm(); }

void SlimmableWaveNet::SetPrewarmOnReset (bool shouldPrewarm)
{
    DSP::SetPrewarmOnReset (shouldPrewarm);
    inner->SetPrewarmOnReset (shouldPrewarm);
}

void SlimmableWaveNet::processBlock (const float* const* input, float* const* output, int n) noexcept
{
    inner->process (input, output, n);
}
} // namespace quillmark::nam
