#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace vesper::factory
{
/** What a capture costs to run: the multiply-adds per sample of its dense model, counted from its
    configuration alone (every weight of every matrix, zeros too; a FiLM as its condition mixer
    plus one per channel it scales). WaveNets only, with any condition model and post-stack head,
    JSON or packed; nothing for another architecture or a configuration that does not read. */
class CaptureCost
{
public:
    [[nodiscard]] static std::optional<long> macsPerSample (const juce::MemoryBlock& capture);
};
} // namespace vesper::factory
