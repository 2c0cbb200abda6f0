/*
 * Runs a block of zeros through a stage's convolver, so that older input moves out of its history
 * while the output lands in scratch memory.
 */
#include "dsp/convolution/FlushConvolver.h"

#include <algorithm>

namespace meridian::dsp
{
void flushConvolver (IrStage& irStage, bool stageReady, int stageChannels,
                     std::span<float> left, std::span<float> right, int numSamples) noexcept
{
    if (! stageReady || numSamples < 0)
        return;
    const auto count = static_cast<std::size_t> (numSamples);
    if (count > left.size() || count > right.size())
        return;

    // processBlock writes its output over its input, so the buffers must be zeroed again on each
    // call.
    std::fill_n (left.begin(), count, 0.0f);
    std::fill_n (right.begin(), count, 0.0f);

    auto& convolver = irStage.convolver();
    if (irStage.ready() && convolver.ready() && numSamples > 0 && stageChannels == convolver.channels())
    {
        float* channels[2] = { left.data(), right.data() };
        convolver.processBlock (channels, numSamples);
    }
}
} // namespace meridian::dsp
