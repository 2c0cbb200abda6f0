#pragma once

namespace meridian::dsp::detail
{
constexpr int headTaps = 128;

/** out[i] = sum over t of reversedTaps[t] x line[i + t], t < 128, for i < count: the
    direct-form head of the convolver over a line of 127 past samples followed by the new
    ones. The order of summation depends only on the values, so the result does not depend
    on how a signal is split into calls. */
using HeadFirKernel = void (*) (const float* reversedTaps, const float* line, float* out, int count) noexcept;

void headFirPlain (const float* reversedTaps, const float* line, float* out, int count) noexcept;
void headFirAvx2 (const float* reversedTaps, const float* line, float* out, int count) noexcept;

/** The fastest kernel this processor runs. */
HeadFirKernel chooseHeadFir() noexcept;
} // namespace meridian::dsp::detail
