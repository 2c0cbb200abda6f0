/*
 * Serialises a capture into one binary block. pack copies out the metadata text, takeWeights then
 * moves the weight arrays out of the JSON, and write stores the header, texts, tensor sizes and
 * weights. The number left in the configuration is the tensor's position in the size table and in
 * the weight stream, so the tensors must keep their order between the two steps. toHalf serves the
 * half-precision form and works on the bit pattern alone.
 */
#include "tools/factory/NamzWriter.h"

#include <cstdint>
#include <cstring>

namespace vesper::factory
{
namespace
{
void putU32 (juce::MemoryOutputStream& out, std::uint32_t value)
{
    // Shifting bytes out one at a time gives little-endian output on any host.
    for (int b = 0; b < 4; ++b)
        out.writeByte (static_cast<char> ((value >> (8 * b)) & 0xFF));
}

std::uint32_t wordOf (float weight, bool isHalf)
{
    // A half sits in the low 16 bits, which is why write sends only two bytes of each word in that
    // form.
    if (isHalf)
        return NamzWriter::toHalf (weight);
    std::uint32_t bits;
    std::memcpy (&bits, &weight, sizeof bits);
    return bits;
}
} // namespace

std::uint16_t NamzWriter::toHalf (float value) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    const auto sign = static_cast<std::uint16_t> ((bits >> 16) & 0x8000u);
    const std::uint32_t magnitude = bits & 0x7fffffffu;
    // Without the quiet bit, a NaN whose top ten payload bits are zero would turn into infinity.
    if (magnitude >= 0x7f800000u) // infinity, or NaN kept quiet with its top payload bits
        return static_cast<std::uint16_t> (sign | 0x7c00u | (magnitude > 0x7f800000u ? 0x0200u | ((magnitude >> 13) & 0x03ffu) : 0u));
    // This pattern is 65520, midway between the largest half, 65504, and 65536; the tie goes up to
    // infinity.
    if (magnitude >= 0x477ff000u) // rounds past the largest half
        return static_cast<std::uint16_t> (sign | 0x7c00u);
    if (magnitude < 0x38800000u) // below the smallest normal half: a subnormal or zero
    {
        if (magnitude < 0x33000000u) // below half the smallest subnormal
            return sign;
        const std::uint32_t mantissa = (magnitude & 0x007fffffu) | 0x00800000u;
        // A subnormal half counts units of 2^-24. For 2^-15 the exponent field is 112, the shift
        // 14, and 0x800000 becomes 0x200, which is 512 units.
        const int shift = 126 - static_cast<int> (magnitude >> 23); // 14 … 24
        std::uint32_t half = mantissa >> shift;
        const std::uint32_t rest = mantissa & ((1u << shift) - 1u), halfway = 1u << (shift - 1);
        // Rounding up from 0x3ff gives 0x400, the smallest normal half, so the carry needs no case
        // of its own.
        if (rest > halfway || (rest == halfway && (half & 1u) != 0))
            ++half;
        return static_cast<std::uint16_t> (sign | half);
    }
    // Normal: rebias the exponent, round the 13 dropped bits to nearest, ties to even.
    std::uint32_t half = ((magnitude >> 13) - (112u << 10));
    // For 1.0, 0x3f800000 shifted by 13 is 0x1fc00, and taking off 0x1c000 leaves 0x3c00, with no
    // dropped bits.
    const std::uint32_t rest = magnitude & 0x1fffu;
    // A carry out of the mantissa raises the exponent by one, which is the right value; it cannot
    // reach infinity because 65520 and above returned earlier.
    if (rest > 0x1000u || (rest == 0x1000u && (half & 1u) != 0))
        ++half;
    return static_cast<std::uint16_t> (sign | half);
}

void NamzWriter::takeWeights (nlohmann::json& capture, std::vector<std::vector<float>>& tensors)
{
    if (capture.is_object())
    {
        // nlohmann::json keeps object keys sorted, so tensors are numbered in key order, whatever
        // the order in the source text.
        for (auto& [key, child] : capture.items())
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
                takeWeights (child, tensors);
        }
    }
    else if (capture.is_array())
        for (auto& child : capture)
            takeWeights (child, tensors);
}

juce::MemoryBlock NamzWriter::pack (nlohmann::json capture)
{
    // Taken before the walk, so this text is the metadata as it came in. The configuration keeps
    // its own copy of the object.
    const std::string metadata = capture.contains ("metadata") ? capture["metadata"].dump() : std::string ("{}");
    std::vector<std::vector<float>> tensors;
    takeWeights (capture, tensors);
    return write (metadata, capture.dump(), tensors, Form {});
}

juce::MemoryBlock NamzWriter::write (const std::string& metadata, const std::string& config,
                                     const std::vector<std::vector<float>>& tensors, Form form)
{
    juce::MemoryOutputStream out;
    out.write ("NAMZ", 4);
    const char header[] = { static_cast<char> (form.version), 0, static_cast<char> (form.isHalf ? 1 : 0),
                            static_cast<char> (form.isShuffled ? 1 : 0) };
    out.write (header, 4);
    if (form.version >= 2)
    {
        out.writeByte (static_cast<char> (metadata.size() & 0xFF));
        out.writeByte (static_cast<char> ((metadata.size() >> 8) & 0xFF));
        out.write (metadata.data(), metadata.size());
    }
    putU32 (out, static_cast<std::uint32_t> (config.size()));
    out.write (config.data(), config.size());
    putU32 (out, static_cast<std::uint32_t> (tensors.size()));
    for (const auto& tensor : tensors)
        putU32 (out, static_cast<std::uint32_t> (tensor.size()));

    std::vector<std::uint32_t> words;
    for (const auto& tensor : tensors)
        for (const float weight : tensor)
            words.push_back (wordOf (weight, form.isHalf));
    const int width = form.isHalf ? 2 : 4;
    if (form.isShuffled)
    {
        // The words 0x11223344 and 0x55667788 go out as 44 88 33 77 22 66 11 55.
        for (int b = 0; b < width; ++b)
            for (const auto word : words)
                out.writeByte (static_cast<char> ((word >> (8 * b)) & 0xFF));
    }
    else
        for (const auto word : words)
            for (int b = 0; b < width; ++b)
                out.writeByte (static_cast<char> ((word >> (8 * b)) & 0xFF));
    return out.getMemoryBlock();
}
} // namespace vesper::factory
