#include "tools/factory/NamzWriter.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vesper::factory
{
namespace
{
void extract (nlohmann::json& value, std::vector<std::vector<float>>& tensors)
{
    if (value.is_object())
    {
        for (auto& [key, child] : value.items())
        {
            if (key == "weights" && child.is_array())
            {
                std::vector<float> tensor;
                for (const auto& weight : child)
                    tensor.push_back (weight.get<float>());
                child = static_cast<int> (tensors.size());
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

void putU32 (juce::MemoryOutputStream& out, std::uint32_t value)
{
    for (int b = 0; b < 4; ++b)
        out.writeByte (static_cast<char> ((value >> (8 * b)) & 0xFF));
}
} // namespace

juce::MemoryBlock NamzWriter::pack (nlohmann::json capture)
{
    const std::string metadata = capture.contains ("metadata") ? capture["metadata"].dump() : std::string ("{}");
    std::vector<std::vector<float>> tensors;
    extract (capture, tensors);
    const std::string config = capture.dump();

    juce::MemoryOutputStream out;
    out.write ("NAMZ", 4);
    const char header[] = { 2, 0, 0, 0 }; // version 2, reserved, float32, not shuffled
    out.write (header, 4);
    out.writeByte (static_cast<char> (metadata.size() & 0xFF));
    out.writeByte (static_cast<char> ((metadata.size() >> 8) & 0xFF));
    out.write (metadata.data(), metadata.size());
    putU32 (out, static_cast<std::uint32_t> (config.size()));
    out.write (config.data(), config.size());
    putU32 (out, static_cast<std::uint32_t> (tensors.size()));
    for (const auto& tensor : tensors)
        putU32 (out, static_cast<std::uint32_t> (tensor.size()));
    for (const auto& tensor : tensors)
        for (const float weight : tensor)
        {
            std::uint32_t bits;
            std::memcpy (&bits, &weight, sizeof bits);
            putU32 (out, bits);
        }
    return out.getMemoryBlock();
}
} // namespace vesper::factory
