#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace vesper::factory
{
/** Plays generated captures the way the product does, for checks and figures: through a
    NamStage prepared at the signal's rate in 256-sample blocks, with the capture's level
    correction. Message thread; allocates. */
class FactoryAudition
{
public:
    /** Peak, RMS and mean of a signal, in linear units. */
    struct Levels
    {
        double peak = 0.0;
        double rms = 0.0;
        double mean = 0.0;

        [[nodiscard]] double peakDb() const;
        [[nodiscard]] double rmsDb() const;
    };

    /** The capture's output for `input` at `rate`; empty when the capture does not load. */
    [[nodiscard]] static std::vector<float> play (const juce::MemoryBlock& capture, const std::vector<float>& input, double rate);

    /** Our drive module's output for `input` at 48 kHz, at `gain` with its tone at 5 and no
        volume change, in the same blocks: the measure the captures' figures are held to. */
    [[nodiscard]] static std::vector<float> playDrive (const std::vector<float>& input, float gain);

    [[nodiscard]] static Levels levelsOf (const std::vector<float>& samples);

    static constexpr int blockSize = 256;
};
} // namespace vesper::factory
