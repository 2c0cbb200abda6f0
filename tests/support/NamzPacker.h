#pragma once

#include "capture/namz/NamzReader.h"
#include "tools/factory/NamzWriter.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vesper::test
{
/** Packed captures for tests in any form the reader takes, through the factory's writer: the
    configuration with every "weights" number array replaced by a tensor index, the tensor table
    and the weight data. */
struct NamzPacker
{
    int version = 2;
    int encoding = 0; // 0: float32, 1: half
    bool shuffle = false;
    std::string metadata;

    /** Takes the weight arrays out of capture (in walk order) into tensors. */
    static void extract (nlohmann::json& value, std::vector<std::vector<float>>& tensors)
    {
        factory::NamzWriter::takeWeights (value, tensors);
    }

    static float roundedToHalf (float value) { return ::namz::halfToFloat (vesper::factory::NamzWriter::toHalf (value)); }

    /** The same capture with its weights rounded as half encoding stores them. */
    static nlohmann::json halfRounded (nlohmann::json value)
    {
        if (value.is_object() || value.is_array())
            for (auto& [key, child] : value.items())
            {
                if (key == "weights" && child.is_array())
                    for (auto& w : child)
                        w = (double) roundedToHalf (w.get<float>());
                else
                    child = halfRounded (child);
            }
        return value;
    }

    /** The file of a configuration (weights already indices) and its tensors. */
    std::vector<std::uint8_t> write (const std::string& config, const std::vector<std::vector<float>>& tensors) const
    {
        const auto file = factory::NamzWriter::write (metadata, config, tensors, { version, encoding == 1, shuffle });
        const auto* bytes = static_cast<const std::uint8_t*> (file.getData());
        return { bytes, bytes + file.getSize() };
    }

    /** A packed form of a JSON capture. */
    std::vector<std::uint8_t> pack (nlohmann::json capture) const
    {
        std::vector<std::vector<float>> tensors;
        extract (capture, tensors);
        return write (capture.dump(), tensors);
    }
};

inline std::vector<std::byte> asBytes (const std::vector<std::uint8_t>& data)
{
    std::vector<std::byte> out (data.size());
    if (! data.empty())
        std::memcpy (out.data(), data.data(), data.size());
    return out;
}
} // namespace vesper::test
