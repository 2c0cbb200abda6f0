#pragma once

#include "capture/nam/Activation.h"
#include "capture/nam/Dsp.h"
#include "capture/nam/detail/DenseConv.h"
#include "capture/nam/detail/History.h"
#include "capture/nam/detail/Signal.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace quillmark::nam
{
struct ConvNetConfig
{
    int channels = 1;
    std::vector<int> dilations;
    bool batchnorm = false;
    Activation activation;
    int groups = 1;
    int inChannels = 1;
    int outChannels = 1;

    [[nodiscard]] static ConvNetConfig parse (const nlohmann::json& config);
    [[nodiscard]] long long weightCount() const noexcept;
};

/** A stack of kernel-2 dilated convolutions, each followed by an optional folded batch-norm and the
    activation, then a linear head. Reset clears every history. */
class ConvNet final : public DSP
{
public:
    ConvNet (const ConvNetConfig& config, const std::vector<float>& weights, double expectedSampleRate);

    [[nodiscard]] int GetPrewarmSamples() const override { return prewarmSamples; }

protected:
    void resizeState (int maxBufferSize) override;
    void processBlock (const float* const* input, float* const* output, int numFrames) noexcept override;

private:
    struct Block
    {
        DenseConv conv;
        History history;
        std::vector<float> scale; // empty without batch-norm
        std::vector<float> shift;
    };

    std::vector<Block> blocks;
    DenseConv head;
    Activation activation;
    int prewarmSamples = 1;
    Signal work;
    Signal out;
};
} // namespace quillmark::nam
