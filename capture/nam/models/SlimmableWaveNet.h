#pragma once

#include "capture/nam/Dsp.h"
#include "capture/nam/models/WaveNetConfig.h"

#include <memory>
#include <vector>

namespace quillmark::nam
{
/** A WaveNet whose slimmable layer arrays can run with fewer channels. It wraps one inner WaveNet,
    full size by default; SetSlimmableSize builds the slimmed one from the leading rows and columns
    of the full weights and, when the wrapper was reset before, resets (and so prewarms) it. Its own
    prewarm length is 0: Reset and prewarm go to the inner model. */
class SlimmableWaveNet final : public DSP, public SlimmableModel
{
public:
    SlimmableWaveNet (const WaveNetConfig& config, std::vector<float> weights, double expectedSampleRate);
    ~SlimmableWaveNet() override;

    void SetSlimmableSize (double size) override;
    /** Sorted distinct size values where the channel choice changes. */
    [[nodiscard]] std::vector<double> breakpoints() const;
    /** Channels of each layer array for a size value. */
    [[nodiscard]] std::vector<int> channelsFor (double size) const;

    void Reset (double sampleRate, int maxBufferSize) override;
    void prewarm() override;
    void SetPrewarmOnReset (bool shouldPrewarm) override;
    /** The inner model's own prewarm length (the wrapper reports 0, as its host sees it). */
    [[nodiscard]] int innerPrewarmSamples() const { return inner->GetPrewarmSamples(); }

protected:
    void resizeState (int) override {}
    void processBlock (const float* const* input, float* const* output, int numFrames) noexcept override;

private:
    WaveNetConfig fullConfig;
    std::vector<float> fullWeights;
    std::unique_ptr<DSP> inner;
    std::vector<int> currentChannels;
    bool wasReset = false;

    [[nodiscard]] std::unique_ptr<DSP> build (const std::vector<int>& channels) const;
};
} // namespace quillmark::nam
