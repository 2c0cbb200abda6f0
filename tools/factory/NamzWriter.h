#pragma once

#include <nlohmann/json.hpp>

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vesper::factory
{
/** Packs a JSON capture as "NAMZ": a header, the metadata object as text (version 2), the
    configuration with every "weights" array replaced by its tensor index (in walk order), the
    tensor sizes and the weights, all little-endian. The factory writes version 2, float32,
    unshuffled; the other forms are there for readers' tests. */
class NamzWriter
{
public:
    struct Form
    {
        int version = 2;
        bool isHalf = false;     // IEEE half weights in place of float32
        bool isShuffled = false; // the weights' bytes grouped by position in the word
    };

    [[nodiscard]] static juce::MemoryBlock pack (nlohmann::json capture);

    /** IEEE 754 single to half precision, rounded to nearest with ties to even. */
    [[nodiscard]] static std::uint16_t toHalf (float value) noexcept;

    /** Moves every "weights" number array of `capture` into `tensors`, leaving its index. */
    static void takeWeights (nlohmann::json& capture, std::vector<std::vector<float>>& tensors);

    /** The file of a configuration whose weights are indices already; version 1 stores no metadata. */
    [[nodiscard]] static juce::MemoryBlock write (const std::string& metadata, const std::string& config,
                                                  const std::vector<std::vector<float>>& tensors, Form form);
};
} // namespace vesper::factory
