/*
 * Gets a capture's metadata map through one of three bounded reads, chosen by file extension and
 * then by size. The bytes come through readRange, which hands over a complete range or an empty
 * text, and JSON goes through parse, which reports an error as a discarded value instead of
 * throwing. Both failures end as an empty map, because neither an empty text nor a discarded value
 * is a JSON object. The one thing the steps share is the running byte count in the result.
 */
#include "capture/devices/CaptureMetadataReader.h"

#include "capture/devices/NamzMetadataHook.h"
#include "capture/devices/PackMemberReader.h"
#include "capture/devices/detail/JsonMemberSpans.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <string_view>

namespace meridian::device
{
namespace
{
// A metadata value as the framework's value-to-text conversion gives it; objects and
// arrays give the empty text rather than a pointer text.
std::string metadataText (const nlohmann::json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_boolean())
        return value.get<bool>() ? "1" : "0";
    // Tested before the signed case, because is_number_integer is true for unsigned values as
    // well. The clamp keeps the cast from going negative: 18446744073709551615 gives the text
    // 9223372036854775807.
    if (value.is_number_unsigned())
        return juce::var ((juce::int64) std::min<std::uint64_t> (value.get<std::uint64_t>(), (std::uint64_t) std::numeric_limits<juce::int64>::max()))
            .toString().toStdString();
    if (value.is_number_integer())
        return juce::var ((juce::int64) value.get<std::int64_t>()).toString().toStdString();
    if (value.is_number_float())
        return juce::var (value.get<double>()).toString().toStdString();
    // Null ends here too; its key stays in the map with an empty text.
    return {};
}

TextMap metadataOf (const nlohmann::json& object)
{
    TextMap metadata;
    if (! object.is_object())
        return metadata;
    for (const auto& [key, value] : object.items())
        metadata[key] = metadataText (value);
    return metadata;
}

// The parser is not recursive, so deeply nested captures cannot exhaust the stack.
nlohmann::json parse (std::string_view text)
{
    return nlohmann::json::parse (text.begin(), text.end(), nullptr, false, false);
}

/** `count` bytes from `offset`; empty unless all of them were there. */
std::string readRange (juce::FileInputStream& stream, juce::int64 offset, juce::int64 count, juce::int64& bytesRead)
{
    if (! stream.setPosition (offset))
        return {};
    std::string bytes (static_cast<std::size_t> (count), '\0');
    const auto got = stream.read (bytes.data(), static_cast<size_t> (count));
    // A short read still counts, though its text is dropped below; a negative result adds nothing.
    bytesRead += std::max<juce::int64> (got, 0);
    return got == count ? bytes : std::string();
}

TextMap wholeCaptureMetadata (std::string_view text)
{
    const auto root = parse (text);
    if (! root.is_object())
        return {};
    const auto it = root.find ("metadata");
    return it == root.end() ? TextMap() : metadataOf (*it);
}

// The last top-level "metadata" member the two ends show wins, as the last of equal keys
// does in a whole parse.
TextMap endsMetadata (std::string_view head, std::string_view tail)
{
    const auto leading = detail::leadingMembers (head);
    const auto trailing = detail::trailingMembers (tail);
    if (! leading.framed || ! trailing.framed)
        return {};
    // Searched from the back of the file: the tail's members before the head's, each list in
    // reverse, so the first match is the last one shown.
    for (const auto* members : { &trailing.members, &leading.members })
        for (auto member = members->rbegin(); member != members->rend(); ++member)
        {
            std::string_view key, value;
            // An unreadable member could itself be a later "metadata", so the search ends here
            // rather than fall back to an earlier one.
            if (! detail::splitMember (*member, key, value))
                return {};
            // The key is parsed, not compared as raw text, so one spelled with escapes matches
            // too.
            if (parse (key) == "metadata")
                return metadataOf (parse (value));
        }
    return {};
}
} // namespace

CaptureMetadataReader::Result CaptureMetadataReader::read (const juce::File& file)
{
    Result result;
    const auto size = file.existsAsFile() ? file.getSize() : 0;
    if (size <= 0 || size > maxPackMemberBytes)
        return result;
    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return result;

    if (file.getFileExtension().equalsIgnoreCase (".namz"))
    {
        const auto bytes = readRange (stream, 0, std::min (size, packedHeadBytes), result.bytesRead);
        if (! bytes.empty())
            result.metadata = readNamzMetadata (bytes.data(), bytes.size());
    }
    else if (size <= wholeReadBytes)
    {
        result.metadata = wholeCaptureMetadata (readRange (stream, 0, size, result.bytesRead));
    }
    else
    {
        // Here size is above 2 * edgeBytes, so the ranges cannot overlap: at 3145728 bytes the
        // tail starts at 2621440.
        const auto head = readRange (stream, 0, edgeBytes, result.bytesRead);
        const auto tail = readRange (stream, size - edgeBytes, edgeBytes, result.bytesRead);
        if (! head.empty() && ! tail.empty())
            result.metadata = endsMetadata (head, tail);
    }
    return result;
}
} // namespace meridian::device
