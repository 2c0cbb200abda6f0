#pragma once

#include <string_view>
#include <vector>

namespace meridian::device::detail
{
/** The whole members ("key": value) of a JSON root object found in one end of its text,
    without parsing them. Strings are skipped by their quotes and escapes, so brackets and
    commas inside them do not count; a member cut by the window's edge is left out. */
struct JsonMemberSpans
{
    bool framed = false;                   // the window opens (or closes) a root object
    std::vector<std::string_view> members; // in text order, each without its separating comma
};

/** The members from the start of `head` (a UTF-8 byte-order mark and white space before the
    root's "{" are allowed) up to the first one the window cuts. */
[[nodiscard]] JsonMemberSpans leadingMembers (std::string_view head);

/** The members before the root's closing "}" at the end of `tail` (white space after it is
    allowed), back to the first one the window cuts. */
[[nodiscard]] JsonMemberSpans trailingMembers (std::string_view tail);

/** The key and the value text of one member, both still JSON text (the key with its quotes);
    false when the span does not start with a string followed by ":". */
[[nodiscard]] bool splitMember (std::string_view member, std::string_view& key, std::string_view& value);
} // namespace meridian::device::detail
