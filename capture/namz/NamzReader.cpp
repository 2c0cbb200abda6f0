/*
 * Reads packed captures: a header, a JSON configuration, a table of tensor sizes and one block of
 * weights, in which each integer "weights" in the JSON is an index into the table. decode and
 * unpack both start from readLayout, which fixes the bounds that the later reads rely on without
 * checking again. decode keeps the JSON and the tensors apart, while unpack writes the numbers
 * back into the JSON and returns its text. readMeta needs only the header and its metadata text.
 * Bad input and exceptions alike give an empty result, so these entry points never throw.
 */
#include "capture/namz/NamzReader.h"

#include "capture/nam/detail/JsonRead.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

namespace namz
{
namespace
{
using json = nlohmann::json;

// Deepest nesting parseStrict accepts. The tree walks below recurse once per level, so this also
// bounds their stack use.
constexpr int maxNesting = 128;

// Builds the value from single bytes, lowest first, so neither the machine's byte order nor the
// alignment of p matters. The caller must make sure two bytes are there.
std::uint16_t readU16 (const std::uint8_t* p) { return (std::uint16_t) (p[0] | (p[1] << 8)); }

std::uint32_t readU32 (const std::uint8_t* p)
{
    return (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16) | ((std::uint32_t) p[3] << 24);
}

/** Where the parts of a packed capture lie, after the header and layout check. */
struct Layout
{
    // The pointers and the config view refer to the caller's buffer, so a Layout must not outlive
    // it.
    const std::uint8_t* base = nullptr;
    // Counts everything after the header: length fields, configuration, size table and weights.
    std::size_t payloadSize = 0;
    std::string_view config;
    std::uint32_t tensorCount = 0;
    const std::uint8_t* sizes = nullptr;
    const std::uint8_t* weightData = nullptr;
    std::size_t numWeights = 0;
    // Bytes per weight: 4 for a float, 2 for a half.
    int width = 4;
    // When set, the weights are stored as byte planes: first the lowest byte of every weight, then
    // the next byte of every weight, and so on.
    bool shuffled = false;
};

/** Checks the header and that the payload holds the configuration, the tensor table and exactly the
    weights the table sums to. Sizes are checked against the bytes present before anything is sized. */
std::optional<Layout> readLayout (const void* data, std::size_t size)
{
    // Eight bytes are the fixed part of the header, so the reads of bytes[4] to bytes[7] below
    // stay in range.
    if (data == nullptr || size < 8)
        return std::nullopt;
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    if (std::memcmp (bytes, "NAMZ", 4) != 0)
        return std::nullopt;
    const int version = bytes[4];
    if ((version != 1 && version != 2) || bytes[5] != 0 || bytes[6] > 1)
        return std::nullopt;

    Layout layout;
    layout.width = bytes[6] == 0 ? 4 : 2;
    layout.shuffled = (bytes[7] & 1) != 0;

    std::size_t header = 8;
    if (version == 2)
    {
        if (size < 10)
            return std::nullopt;
        // Version 2 adds a 16-bit length and that many bytes of metadata. With a length of 20 the
        // payload starts at byte 30; in version 1 it starts at byte 8.
        header = 10 + (std::size_t) readU16 (bytes + 8);
        if (size < header)
            return std::nullopt;
    }

    const std::uint8_t* payload = bytes + header;
    std::size_t remaining = size - header;
    layout.base = payload;
    layout.payloadSize = remaining;

    if (remaining < 4)
        return std::nullopt;
    const std::size_t configLength = readU32 (payload);
    payload += 4;
    remaining -= 4;
    if (configLength > remaining)
        return std::nullopt;
    layout.config = std::string_view (reinterpret_cast<const char*> (payload), configLength);
    payload += configLength;
    remaining -= configLength;

    if (remaining < 4)
        return std::nullopt;
    layout.tensorCount = readU32 (payload);
    payload += 4;
    remaining -= 4;
    // The product is taken in 64 bits so that a large count cannot wrap where size_t has 32 bits.
    // Once it is known to fit, the narrower products below are exact.
    if ((std::uint64_t) layout.tensorCount * 4 > remaining)
        return std::nullopt;
    layout.sizes = payload;
    payload += (std::size_t) layout.tensorCount * 4;
    remaining -= (std::size_t) layout.tensorCount * 4;

    // All bytes after the table belong to weights, so a remainder means a cut or padded file. With
    // width 4, 12 bytes give 3 weights and 13 are refused.
    if (remaining % (std::size_t) layout.width != 0)
        return std::nullopt;
    layout.numWeights = remaining / (std::size_t) layout.width;
    layout.weightData = payload;

    // The table must account for every weight exactly: sizes 2 and 3 need numWeights to be 5. This
    // equality lets readTensors run through the block without a bounds check, and it caps each
    // tensor size by the bytes present.
    std::uint64_t sum = 0;
    for (std::uint32_t i = 0; i < layout.tensorCount; ++i)
    {
        sum += readU32 (layout.sizes + 4 * (std::size_t) i);
        if (sum > layout.numWeights)
            return std::nullopt;
    }
    if (sum != layout.numWeights)
        return std::nullopt;
    return layout;
}

// The index must be below tensorCount; callers check it first.
std::uint32_t tensorSize (const Layout& layout, std::size_t index)
{
    return readU32 (layout.sizes + 4 * index);
}

/** Weight i of the data block by encoding and shuffle. */
float weightAt (const Layout& layout, std::size_t i)
{
    const std::size_t n = layout.numWeights;
    const std::uint8_t* d = layout.weightData;
    if (layout.width == 4)
    {
        std::uint32_t bits;
        // Byte k of weight i lies at k * n + i. With n = 3, weight 1 is put together from bytes 1,
        // 4, 7 and 10.
        if (layout.shuffled)
            bits = (std::uint32_t) d[i] | ((std::uint32_t) d[n + i] << 8) | ((std::uint32_t) d[2 * n + i] << 16)
                   | ((std::uint32_t) d[3 * n + i] << 24);
        else
            bits = readU32 (d + 4 * i);
        float value;
        std::memcpy (&value, &bits, sizeof value);
        return value;
    }
    const std::uint16_t bits = layout.shuffled ? (std::uint16_t) (d[i] | (d[n + i] << 8)) : readU16 (d + 2 * i);
    return halfToFloat (bits);
}

/** All tensors, or empty when a weight is not finite. */
std::optional<std::vector<std::vector<float>>> readTensors (const Layout& layout)
{
    std::vector<std::vector<float>> tensors (layout.tensorCount);
    // One running index spans all tensors, as they lie back to back in table order.
    std::size_t next = 0;
    for (std::size_t t = 0; t < tensors.size(); ++t)
    {
        auto& tensor = tensors[t];
        tensor.resize (tensorSize (layout, t));
        for (auto& value : tensor)
        {
            value = weightAt (layout, next++);
            if (! std::isfinite (value))
                return std::nullopt;
        }
    }
    return tensors;
}

// The nesting is checked on the raw text, before a tree is built. The two false arguments make the
// parser return a discarded value instead of throwing and make it refuse comments.
std::optional<json> parseStrict (std::string_view text)
{
    if (! jsonNestingOk (text))
        return std::nullopt;
    json parsed = json::parse (text.begin(), text.end(), nullptr, false, false);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

// Empty means the value is not an integer, so callers treat it as ordinary JSON. A negative number
// instead becomes the largest size_t, which fails the callers' range checks: -1 is a bad index,
// not a missing one.
std::optional<std::size_t> integerIndex (const json& value)
{
    // Must come before the signed test, because the library also reports unsigned values as
    // integers.
    if (value.is_number_unsigned())
        return (std::size_t) std::min<std::uint64_t> (value.get<std::uint64_t>(), std::numeric_limits<std::size_t>::max());
    if (value.is_number_integer())
    {
        const auto v = value.get<std::int64_t>();
        if (v < 0)
            return std::numeric_limits<std::size_t>::max();
        return (std::size_t) v;
    }
    return std::nullopt;
}

/** Every integer "weights" names a tensor; the referenced sizes add up to at most maxWeights. */
bool referencesOk (const json& value, const Layout& layout, std::uint64_t& referenced, std::size_t maxWeights)
{
    if (value.is_object())
    {
        for (const auto& [key, child] : value.items())
        {
            if (key == "weights")
                if (const auto index = integerIndex (child))
                {
                    if (*index >= layout.tensorCount)
                        return false;
                    // Every mention counts, even of a tensor already named. With maxWeights 1000,
                    // a tensor of 600 named twice makes 1200 and is refused, although the file
                    // stores it once.
                    referenced += tensorSize (layout, *index);
                    if (referenced > maxWeights)
                        return false;
                    continue;
                }
            // Reached for other keys and for a "weights" that is not an integer, so indices nested
            // inside such a value are still found.
            if (! referencesOk (child, layout, referenced, maxWeights))
                return false;
        }
    }
    else if (value.is_array())
    {
        for (const auto& child : value)
            if (! referencesOk (child, layout, referenced, maxWeights))
                return false;
    }
    return true;
}

/** Replaces every integer "weights" by its tensor as a number array. */
bool putWeightsBack (json& value, const std::vector<std::vector<float>>& tensors)
{
    if (value.is_object())
    {
        for (auto& [key, child] : value.items())
        {
            if (key == "weights")
                if (const auto index = integerIndex (child))
                {
                    if (*index >= tensors.size())
                        return false;
                    json numbers = json::array();
                    auto& list = numbers.get_ref<json::array_t&>();
                    list.reserve (tensors[*index].size());
                    for (const float w : tensors[*index])
                        list.emplace_back ((double) w);
                    // Widening a float to double is exact, so the number keeps its value. Each
                    // mention of a tensor gets its own array.
                    child = std::move (numbers);
                    continue;
                }
            if (! putWeightsBack (child, tensors))
                return false;
        }
    }
    else if (value.is_array())
    {
        for (auto& child : value)
            if (! putWeightsBack (child, tensors))
                return false;
    }
    return true;
}

std::string metaText (const json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_boolean())
        return value.get<bool>() ? "true" : "false";
    if (value.is_number_unsigned())
        return std::to_string (value.get<std::uint64_t>());
    if (value.is_number_integer())
        return std::to_string (value.get<std::int64_t>());
    // Fixed notation with six decimals, so 0.5 becomes "0.500000". The largest double has 309
    // digits before the point, which fits the buffer.
    if (value.is_number_float())
    {
        char text[512];
        std::snprintf (text, sizeof text, "%.6f", value.get<double>());
        return text;
    }
    // Null, arrays and objects are kept as their JSON text.
    return value.dump();
}
} // namespace

// The pointer refers to this object's own tensors and is valid only while they are alive and
// unchanged.
const std::vector<float>* Decoded::weightsOf (const nlohmann::json& node) const
{
    if (! node.is_object())
        return nullptr;
    const auto found = node.find ("weights");
    if (found == node.end())
        return nullptr;
    const auto index = integerIndex (*found);
    if (! index || *index >= tensors.size())
        return nullptr;
    return &tensors[*index];
}

bool isNamz (const void* data, std::size_t size) noexcept
{
    return data != nullptr && size >= 4 && std::memcmp (data, "NAMZ", 4) == 0;
}

// Widens a half to the float of the same value; every half has an exact one. Infinity and NaN stay
// what they are, which is how readTensors comes to refuse them.
float halfToFloat (std::uint16_t half) noexcept
{
    const std::uint32_t sign = (std::uint32_t) (half & 0x8000u) << 16;
    std::uint32_t exponent = (half >> 10) & 0x1Fu;
    std::uint32_t mantissa = half & 0x3FFu;
    std::uint32_t bits;
    if (exponent == 0x1F)
        bits = sign | 0x7F800000u | (mantissa << 13);
    else if (exponent != 0)
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    else if (mantissa == 0)
        bits = sign;
    else
    {
        // A subnormal half has no implied leading one, so the mantissa is shifted until bit 10 is
        // set and the exponent drops by one per shift. For 0x0001 that takes ten shifts: the
        // exponent ends at 103 and the value is 2^-24. The mantissa is not zero here, so the loop
        // ends.
        exponent = 113;
        while ((mantissa & 0x400u) == 0)
        {
            mantissa <<= 1;
            --exponent;
        }
        bits = sign | (exponent << 23) | ((mantissa & 0x3FFu) << 13);
    }
    float value;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

bool jsonNestingOk (std::string_view text) noexcept
{
    return quillmark::nam::detail::nestingWithin (text, maxNesting);
}

Decoded decode (const void* data, std::size_t size, std::size_t maxWeights) noexcept
{
    try
    {
        const auto layout = readLayout (data, size);
        // The weight limit is applied before the configuration is parsed or a tensor is allocated.
        if (! layout || layout->numWeights > maxWeights)
            return {};

        auto config = parseStrict (layout->config);
        if (! config)
            return {};

        std::uint64_t referenced = 0;
        // Run before readTensors, so a bad index or too large a total is refused without unpacking
        // a weight.
        if (! referencesOk (*config, *layout, referenced, maxWeights))
            return {};

        auto tensors = readTensors (*layout);
        if (! tensors)
            return {};

        Decoded result;
        result.json = std::move (*config);
        result.tensors = std::move (*tensors);
        // Set last, once all parts are in place; the early returns hand back a default Decoded.
        result.valid = true;
        return result;
    }
    catch (...)
    {
        return {};
    }
}

std::vector<std::byte> unpack (const void* data, std::size_t size, std::size_t maxBytes) noexcept
{
    try
    {
        const auto layout = readLayout (data, size);
        // An early limit on the packed size, with 4096 bytes of slack, before tensors are
        // allocated. The exact limit is applied to the finished text below, since numbers in JSON
        // take a different amount of room than packed ones.
        if (! layout || layout->payloadSize > maxBytes + 4096)
            return {};

        const auto tensors = readTensors (*layout);
        if (! tensors)
            return {};

        auto config = parseStrict (layout->config);
        if (! config || ! putWeightsBack (*config, *tensors))
            return {};

        const std::string text = config->dump();
        if (text.size() > maxBytes)
            return {};
        std::vector<std::byte> result (text.size());
        std::memcpy (result.data(), text.data(), text.size());
        return result;
    }
    catch (...)
    {
        return {};
    }
}

std::map<std::string, std::string> readMeta (const void* data, std::size_t size) noexcept
{
    try
    {
        // Checks only what it reads, so metadata can be had without the payload being present or
        // valid. Version 1 has no such block and gives an empty map, as does a length of zero.
        if (data == nullptr || size < 10)
            return {};
        const auto* bytes = static_cast<const std::uint8_t*> (data);
        if (std::memcmp (bytes, "NAMZ", 4) != 0 || bytes[4] < 2)
            return {};
        const std::size_t length = readU16 (bytes + 8);
        if (length == 0 || size < 10 + length)
            return {};

        const auto parsed = parseStrict (std::string_view (reinterpret_cast<const char*> (bytes + 10), length));
        if (! parsed || ! parsed->is_object())
            return {};

        std::map<std::string, std::string> result;
        for (const auto& [key, value] : parsed->items())
            result[key] = metaText (value);
        return result;
    }
    catch (...)
    {
        return {};
    }
}
} // namespace namz
