#pragma once

#include <nlohmann/json.hpp>

#include <juce_core/juce_core.h>

namespace vesper::factory
{
/** Packs a JSON capture as "NAMZ" version 2: a header, the metadata object as text, the
    configuration with every "weights" array replaced by its tensor index (in walk order),
    the tensor sizes and the float32 weights, all little-endian and unshuffled. */
class NamzWriter
{
public:
    [[nodiscard]] static juce::MemoryBlock pack (nlohmann::json capture);
};
} // namespace vesper::factory
