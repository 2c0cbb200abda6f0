#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vesper::test
{
/** Writes packed captures byte by byte for tests: the configuration with every "weights" number
    array replaced by a tensor index, the tensor table and the weight data. */
struct NamzPacker
{
    int version = 2;
    int encoding = 0; // 0: float32, 1: half
    bool shuffle = false;
    std::string metadata;

    /** Takes the weight arrays out of capture (in walk order) into tensors. */
    static void extract (nlohmann::json& value, std::vector<std::vector<float>>& tensors)
    {
        if (value.is_object())
        {
            for (auto& [key, child] : value.items())
            {
                if (key == "weights" && child.is_array())
                {
                    std::vector<float> tensor;
                    for (const auto& w : child)
                        tensor.push_back (w.get<float>());
                    child = (int) tensors.size();
                    tensors.push_back (std::move (tensor));
                }
                else
                    extract (child, tensors);
            }
        }
        else if (value.is_array())
            for (auto& child : value)
                extract (child, tensors);
    }

    static std::uint16_t toHalf (float value)
    {
        const _Float16 h = (_Float16) value;
        std::uint16_t bits;
        std::memcpy (&bits, &h, sizeof bits);
        return bits;
    }

    static float roundedToHalf (float value) { return (float) (_Float16) value; }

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

    static void putU32 (std::vector<std::uint8_t>& out, std::uint32_t v)
    {
        for (int b = 0; b < 4; ++b)
            out.push_back ((std::uint8_t) (v >> (8 * b)));
    }

    /** The file of a configuration (weights already indices) and its tensors. */
    std::vector<std::uint8_t> write (const std::string& config, const std::vector<std::vector<float>>& tensors) const
    {
        std::vector<std::uint8_t> out = { 'N', 'A', 'M', 'Z', (std::uint8_t) version, 0, (std::uint8_t) encoding,
                                          (std::uint8_t) (shuffle ? 1 : 0) };
        if (version >= 2)
        {
            out.push_back ((std::uint8_t) (metadata.size() & 0xFF));
            out.push_back ((std::uint8_t) (metadata.size() >> 8));
            out.insert (out.end(), metadata.begin(), metadata.end());
        }
        putU32 (out, (std::uint32_t) config.size());
        out.insert (out.end(), config.begin(), config.end());
        putU32 (out, (std::uint32_t) tensors.size());
        std::vector<std::uint32_t> words;
        for (const auto& t : tensors)
        {
            putU32 (out, (std::uint32_t) t.size());
            for (const float w : t)
            {
                std::uint32_t bits;
                std::memcpy (&bits, &w, sizeof bits);
                words.push_back (encoding == 0 ? bits : toHalf (w));
            }
        }
        const int width = encoding == 0 ? 4 : 2;
        if (shuffle)
        {
            for (int b = 0; b < width; ++b)
                for (const auto word : words)
                    out.push_back ((std::uint8_t) (word >> (8 * b)));
        }
        else
            for (const auto word : words)
                for (int b = 0; b < width; ++b)
                    out.push_back ((std::uint8_t) (word >> (8 * b)));
        return out;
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
