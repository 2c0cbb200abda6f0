#pragma once

#include "dsp/effects/plumbing/StageSpec.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace meridian::dsp
{
/** Maps up to 64 input channels onto three outputs with weights that glide over 20 ms when
    the routing changes, and keeps a peak per input for level displays. Fixed size, no
    allocation. Prepared on its owner's thread; route runs on the audio thread. */
class inputRouter
{
public:
    static constexpr int maxInputs = 64;
    static constexpr int outputs = 3;
    static constexpr int modeBoth = 1;
    static constexpr int modeSeparate = 2;
    static constexpr int noInput = 64;

    /** The routing word: bits 0-7 the second input, 8-15 the first, 16-23 the mode. */
    [[nodiscard]] static std::uint32_t routingWord (int mode, int first, int second) noexcept
    {
        return (static_cast<std::uint32_t> (mode & 0xff) << 16) | (static_cast<std::uint32_t> (first & 0xff) << 8)
               | static_cast<std::uint32_t> (second & 0xff);
    }

    inputRouter() noexcept;

    /** Uses the rate for the glide; `mask` marks the inputs that exist. */
    void prepare (const StageSpec& spec, std::uint64_t mask) noexcept;
    void route (const float* const* inputs, int inputCount, float* const* outputPointers, int outputCount, int n) noexcept;
    /** Stores the applied routing and new targets; returns the glide length in samples. */
    int setRouting (int mode, int first, int second) noexcept;

    std::atomic<std::uint32_t> routing { 0 }; // written by the owner, any thread
    std::array<std::atomic<float>, maxInputs> peaks {};

    [[nodiscard]] int channelOf (int input) const noexcept { return channelIndex[static_cast<std::size_t> (input)]; }
    [[nodiscard]] float gain (int output, int input) const noexcept { return gains[static_cast<std::size_t> (output)][static_cast<std::size_t> (input)]; }
    [[nodiscard]] float target (int output, int input) const noexcept { return targets[static_cast<std::size_t> (output)][static_cast<std::size_t> (input)]; }
    [[nodiscard]] int glideRemaining() const noexcept { return glideLeft; }
    [[nodiscard]] float glideStepSize() const noexcept { return glideStep; }

private:
    using Weights = std::array<std::array<float, maxInputs>, outputs>;
    void applyRoutingWord (std::uint32_t word) noexcept;
    void stepWeight (float& weight, float goal, int steps) const noexcept;

    std::array<int, maxInputs> channelIndex {};
    Weights gains {}, targets {};
    // Inputs at and past these have no channel, and no weight or target, so route skips them.
    int channelSpan = maxInputs, weightSpan = maxInputs, targetSpan = maxInputs;
    int appliedMode = 0, appliedFirst = 0, appliedSecond = 0;
    float glideStep = 1.0f / 960.0f;
    int glideLeft = 0;
};
} // namespace meridian::dsp
