#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace namz
{
/** A packed capture taken apart: its configuration (every "weights" an index into tensors) and the
    weights as float tensors. When valid is false both are empty. */
struct Decoded
{
    nlohmann::json json;
    std::vector<std::vector<float>> tensors;
    bool valid = false;

    /** The tensor that node["weights"] names (a non-negative integer below the tensor count), or null. */
    [[nodiscard]] const std::vector<float>* weightsOf (const nlohmann::json& node) const;
};

/** The first four bytes are "NAMZ". */
[[nodiscard]] bool isNamz (const void* data, std::size_t size) noexcept;

/** Decodes a packed capture; refuses (valid false) any fault of layout, more than maxWeights weights
    (stored or referenced), a configuration that is not strict JSON or nests deeper than 128, and any
    weight that is not finite. Never throws. */
[[nodiscard]] Decoded decode (const void* data, std::size_t size, std::size_t maxWeights) noexcept;

/** The equivalent JSON capture as compact text (weights written back as number arrays), or empty on
    any fault or when the text would exceed maxBytes. Never throws. */
[[nodiscard]] std::vector<std::byte> unpack (const void* data, std::size_t size, std::size_t maxBytes) noexcept;

/** The metadata block of a version-2 packed capture as texts, without touching the weights; empty on
    any fault. Never throws. */
[[nodiscard]] std::map<std::string, std::string> readMeta (const void* data, std::size_t size) noexcept;

/** Brackets and braces outside strings nest at most 128 deep. */
[[nodiscard]] bool jsonNestingOk (std::string_view text) noexcept;

/** IEEE 754 half to single precision, exactly (subnormals normalised, infinities and NaNs kept). */
[[nodiscard]] float halfToFloat (std::uint16_t half) noexcept;
} // namespace namz
