#pragma once

#include "capture/nam/detail/WeightReader.h"
#include "capture/nam/kernels/Kernels.h"

#include <cstddef>
#include <vector>

namespace quillmark::nam
{
/** A causal dilated convolution (a 1x1 mixer when taps is 1) over planar signals. Weights are kept
    dense per tap, [tap][row][column], zeros outside the groups' blocks. */
class DenseConv
{
public:
    DenseConv() = default;
    DenseConv (int inChannels, int outChannels, int taps, int dilation, bool hasBias, int groups);

    /** Reads out * (in / groups) * taps numbers (tap fastest), then out biases. Picks the kernel of the
        kernel table active at that moment. */
    void load (WeightReader& reader);

    /** y += W * x; x points at the block's first frame inside a history that reaches lookback() back. */
    void accumulate (const float* x, std::ptrdiff_t xStride, float* y, std::ptrdiff_t yStride, int numFrames) const noexcept
    {
        run (x, xStride, y, yStride, numFrames, false, y, yStride);
    }
    /** y = addend + bias + W * x (addend may be y). */
    void applyPlus (const float* x, std::ptrdiff_t xStride, const float* addend, std::ptrdiff_t addendStride, float* y,
                    std::ptrdiff_t yStride, int numFrames) const noexcept
    {
        run (x, xStride, y, yStride, numFrames, true, addend, addendStride);
    }
    /** y += bias + W * x. */
    void applyAdding (const float* x, std::ptrdiff_t xStride, float* y, std::ptrdiff_t yStride, int numFrames) const noexcept
    {
        run (x, xStride, y, yStride, numFrames, true, y, yStride);
    }
    /** y = bias + W * x + M * mixIn, M a 1x1 mixer with as many outputs, in one pass (the sums of apply
        followed by M's accumulate, in the same order). */
    void applyWithMixer (const float* x, std::ptrdiff_t xStride, const DenseConv& mixer, const float* mixIn,
                         std::ptrdiff_t mixInStride, float* y, std::ptrdiff_t yStride, int numFrames) const noexcept
    {
        applyWithMixerActivated (x, xStride, mixer, mixIn, mixInStride, y, yStride, nullptr, 0, kernels::PlainActivation::identity,
                                 0.0f, numFrames);
    }
    /** applyWithMixer, then y = activation (y) and skip += y, in the same pass (no activation and no
        skip sum when skip is null). */
    void applyWithMixerActivated (const float* x, std::ptrdiff_t xStride, const DenseConv& mixer, const float* mixIn,
                                  std::ptrdiff_t mixInStride, float* y, std::ptrdiff_t yStride, float* skip, std::ptrdiff_t skipStride,
                                  kernels::PlainActivation activation, float slope, int numFrames) const noexcept
    {
        const kernels::ConvArgs args { w.data(), biased ? b.data() : nullptr, numOut, numIn, numTaps, dilationSamples, x, xStride,
                                       y, yStride, nullptr, 0, mixer.w.data(), mixer.numIn, mixIn, mixInStride,
                                       skip, skipStride, activation, slope };
        kernel (args, numFrames);
    }
    /** y = bias + W * x. */
    void apply (const float* x, std::ptrdiff_t xStride, float* y, std::ptrdiff_t yStride, int numFrames) const noexcept
    {
        run (x, xStride, y, yStride, numFrames, true, nullptr, 0);
    }

    [[nodiscard]] int inChannels() const noexcept { return numIn; }
    [[nodiscard]] int outChannels() const noexcept { return numOut; }
    [[nodiscard]] int lookback() const noexcept { return (numTaps - 1) * dilationSamples; }
    [[nodiscard]] int dilation() const noexcept { return dilationSamples; }
    [[nodiscard]] int taps() const noexcept { return numTaps; }
    /** [tap][row][column], dense. */
    [[nodiscard]] const float* weightData() const noexcept { return w.data(); }
    /** outChannels() values (zeros without bias). */
    [[nodiscard]] const float* biasData() const noexcept { return b.data(); }

private:
    int numIn = 0;
    int numOut = 0;
    int numTaps = 1;
    int dilationSamples = 1;
    int numGroups = 1;
    bool biased = false;
    std::vector<float> w;
    std::vector<float> b;
    kernels::ConvFunction kernel = nullptr; // chosen for the shape when the weights are loaded

    void run (const float* x, std::ptrdiff_t xStride, float* y, std::ptrdiff_t yStride, int n, bool withBias,
              const float* addend, std::ptrdiff_t addendStride) const noexcept
    {
        const kernels::ConvArgs args { w.data(), withBias && biased ? b.data() : nullptr, numOut, numIn, numTaps, dilationSamples,
                                       x, xStride, y, yStride, addend, addendStride, nullptr, 0, nullptr, 0,
                                       nullptr, 0, kernels::PlainActivation::identity, 0.0f };
        kernel (args, n);
    }
};
} // namespace quillmark::nam
