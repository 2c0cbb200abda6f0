#pragma once

#include "capture/nam/Dsp.h"
#include "capture/nam/detail/History.h"
#include "capture/nam/kernels/Kernels.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace quillmark::nam
{
struct LinearConfig
{
    int receptiveField = 1;
    bool bias = false;
    int inChannels = 1;
    int outChannels = 1;

    [[nodiscard]] static LinearConfig parse (const nlohmann::json& config);
};

/** A direct-form FIR filter: y_t = b + sum_m h[m] x_{t-m}; output c filters input c, surplus outputs
    are silent. Reset clears the history. */
class Linear final : public DSP
{
public:
    Linear (const LinearConfig& config, const std::vector<float>& weights, double expectedSampleRate);

protected:
    void resizeState (int maxBufferSize) override;
    void processBlock (const float* const* input, float* const* output, int numFrames) noexcept override;

private:
    int taps;
    float bias = 0.0f;
    std::vector<float> reversedTaps; // [k] = h[taps - 1 - k], the kernel's tap order
    std::vector<History> histories;
    decltype (kernels::Table::fir) fir = nullptr; // of the kernel table active when the model is built
};
} // namespace quillmark::nam
