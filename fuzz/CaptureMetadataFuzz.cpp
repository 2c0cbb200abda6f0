// Arbitrary bytes as the two ends of a long JSON capture: the member walkers must stay inside
// the text, and on a whole root object both walkers must find the same members, each a key and
// a value the parser takes.
#include "capture/devices/detail/JsonMemberSpans.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace
{
nlohmann::json parse (std::string_view text) { return nlohmann::json::parse (text.begin(), text.end(), nullptr, false, false); }
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace meridian::device::detail;
    const std::string_view text (reinterpret_cast<const char*> (data), size);

    for (const auto cut : { size / 3, size / 2, size })
    {
        (void) leadingMembers (text.substr (0, cut));
        (void) trailingMembers (text.substr (size - cut));
    }

    // The parser takes a NUL byte for the end of its input; the walkers do not.
    const auto root = parse (text);
    if (! root.is_object() || text.find ('\0') != std::string_view::npos)
        return 0;
    const auto leading = leadingMembers (text);
    const auto trailing = trailingMembers (text);
    if (! leading.framed || ! trailing.framed || leading.members != trailing.members)
        std::abort();
    for (const auto member : leading.members)
    {
        std::string_view key, value;
        if (! splitMember (member, key, value) || ! parse (key).is_string() || parse (value).is_discarded())
            std::abort();
    }
    if (leading.members.size() < root.size())
        std::abort();
    return 0;
}
