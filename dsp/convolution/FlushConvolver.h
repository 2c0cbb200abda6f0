#pragma once

#include "dsp/convolution/IrStage.h"

#include <span>

namespace meridian::dsp
{
/** Advances a cabinet stage's convolver over numSamples of silence and discards the output,
    washing its state after a non-finite output (audio thread). Does nothing unless the
    stage is ready and both scratch buffers hold numSamples; the convolver runs only when
    its stage and itself are ready and its channel count is the stage's. The scratch
    buffers are the stage's own (left, and right or left again for one channel). */
void flushConvolver (IrStage& irStage, bool stageReady, int stageChannels,
                     std::span<float> left, std::span<float> right, int numSamples) noexcept;
} // namespace meridian::dsp
