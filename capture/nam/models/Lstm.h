#pragma once

#include "capture/nam/Dsp.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace quillmark::nam
{
struct LstmConfig
{
    int inputSize = 1;
    int hiddenSize = 1;
    int numLayers = 1;
    int inChannels = 1;
    int outChannels = 1;

    [[nodiscard]] static LstmConfig parse (const nlohmann::json& config);
    /** Numbers the weight list must hold (64-bit: declared sizes may be absurd). */
    [[nodiscard]] long long weightCount() const noexcept;
};

/** A stack of LSTM cells run sample by sample, then a linear head. The recurrent state starts from
    the stored initial state and is never cleared: Reset only resizes and prewarms (half a second of
    silence at the declared rate). */
class Lstm final : public DSP
{
public:
    Lstm (const LstmConfig& config, const std::vector<float>& weights, double expectedSampleRate);

    [[nodiscard]] int GetPrewarmSamples() const override;

protected:
    void resizeState (int maxBufferSize) override;
    void processBlock (const float* const* input, float* const* output, int numFrames) noexcept override;

private:
    struct Cell
    {
        int inputs = 0;
        std::vector<float> weightsByColumn; // (inputs + H) columns of the gates i, f, g, o, each paddedHidden rows
        std::vector<float> bias;            // 4 * paddedHidden
        std::vector<float> hidden;          // paddedHidden, the padding zero
        std::vector<float> cell;
    };

    int hiddenSize;
    int paddedHidden = 8; // H rounded up to whole vectors
    std::vector<Cell> cells;
    std::vector<float> headWeights; // out x H, row-major
    std::vector<float> headBias;
    std::vector<float> gates;
    std::vector<float> inputFrames; // numIn rows of the block, when there is more than one input
    std::vector<float> sequence;    // H rows of the block: each layer's output, the next one's input
};
} // namespace quillmark::nam
