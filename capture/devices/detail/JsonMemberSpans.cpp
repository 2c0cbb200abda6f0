/*
 * Splits the top level of a JSON object into member spans when just its beginning or its end is at
 * hand. leadingMembers scans forwards from the opening brace, trailingMembers backwards from the
 * closing one, and splitMember divides a span into key and value. Both scans track strings and
 * nesting depth but do not validate the JSON. The results are views into the caller's text, which
 * must outlive them.
 */
#include "capture/devices/detail/JsonMemberSpans.h"

#include <algorithm>

namespace meridian::device::detail
{
namespace
{
bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void addMember (std::vector<std::string_view>& members, std::string_view span)
{
    // Blank spans are dropped, so "{ }" gives no members.
    if (! std::all_of (span.begin(), span.end(), isSpace))
        members.push_back (span);
}

std::size_t skipSpace (std::string_view text, std::size_t pos)
{
    while (pos < text.size() && isSpace (text[pos]))
        ++pos;
    return pos;
}
} // namespace

JsonMemberSpans leadingMembers (std::string_view head)
{
    JsonMemberSpans spans;
    // Steps over a UTF-8 byte order mark, if there is one, and then over white space.
    std::size_t pos = skipSpace (head, head.substr (0, 3) == "\xEF\xBB\xBF" ? 3 : 0);
    if (pos == head.size() || head[pos] != '{')
        return spans;
    spans.framed = true;

    std::size_t start = ++pos;
    long depth = 0; // below the root
    bool inString = false;
    for (; pos < head.size(); ++pos)
    {
        const char c = head[pos];
        if (inString)
        {
            // Skips the escaped character, so \" does not end the string. This may step past the
            // end of the text, which the loop condition handles.
            if (c == '\\')
                ++pos;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '{' || c == '[')
            ++depth;
        else if ((c == '}' || c == ']') && depth > 0)
            --depth;
        else if (c == '}' || c == ']')
        {
            // A root closed by ']' is malformed, so the text before it is not taken as a member.
            if (c == '}')
                addMember (spans.members, head.substr (start, pos - start));
            break; // the root ends here
        }
        else if (c == ',' && depth == 0)
        {
            // A member is added once the comma or brace after it is seen, so one cut off by the
            // end of the window is left out: {"a":1,"b":[2, gives just "a":1.
            addMember (spans.members, head.substr (start, pos - start));
            start = pos + 1;
        }
    }
    return spans;
}

JsonMemberSpans trailingMembers (std::string_view tail)
{
    JsonMemberSpans spans;
    std::size_t end = tail.size();
    while (end > 0 && isSpace (tail[end - 1]))
        --end;
    // Without the root's closing brace at the end there is no known depth to count back from, so
    // framed stays false.
    if (end == 0 || tail[end - 1] != '}')
        return spans;
    spans.framed = true;

    // Walking backwards, a quote closes or opens a string unless an odd run of backslashes
    // stands before it; JSON text has no other quotes.
    std::size_t memberEnd = end - 1;
    std::size_t pos = memberEnd;
    long depth = 0;
    bool inString = false;
    bool rootOpen = true;
    while (rootOpen && pos > 0)
    {
        const char c = tail[--pos];
        if (c == '"')
        {
            std::size_t run = 0;
            while (run < pos && tail[pos - 1 - run] == '\\')
                ++run;
            // This also stops at a quote that is the very first character of the window. Members
            // already collected are kept.
            if (run == pos)
                break; // the run may go on before the window: the quote cannot be told
            // An even run is made of escaped backslashes and leaves the quote real, as in \\",
            // while in \" the quote is part of the text.
            if (run % 2 == 0)
                inString = ! inString;
            continue;
        }
        if (inString)
            continue;
        // Closing brackets raise the depth and opening ones lower it, because the text is read
        // from its end.
        if (c == '}' || c == ']')
            ++depth;
        else if ((c == '{' || c == '[') && depth > 0)
            --depth;
        else if (c == '{' || c == '[')
        {
            if (c == '{')
                addMember (spans.members, tail.substr (pos + 1, memberEnd - pos - 1));
            rootOpen = false;
        }
        else if (c == ',' && depth == 0)
        {
            // A comma at depth 0 proves that the member after it is complete. For the tail
            // 2],"c":3} this gives "c":3, and the cut piece 2] is never added.
            addMember (spans.members, tail.substr (pos + 1, memberEnd - pos - 1));
            memberEnd = pos;
        }
    }
    // Members were collected from last to first; this restores document order.
    std::reverse (spans.members.begin(), spans.members.end());
    return spans;
}

bool splitMember (std::string_view member, std::string_view& key, std::string_view& value)
{
    std::size_t pos = skipSpace (member, 0);
    if (pos == member.size() || member[pos] != '"')
        return false;
    const auto keyStart = pos++;
    // Skipping the character after a backslash can carry pos beyond the end, hence the >= in the
    // test that follows.
    for (; pos < member.size() && member[pos] != '"'; ++pos)
        if (member[pos] == '\\')
            ++pos;
    if (pos >= member.size())
        return false;
    // The key keeps its quotes and its escapes undecoded, so callers compare it with text such as
    // "name" including the quotes.
    key = member.substr (keyStart, pos + 1 - keyStart);

    pos = skipSpace (member, pos + 1);
    if (pos == member.size() || member[pos] != ':')
        return false;
    // Everything after the colon is the value, with surrounding white space kept and no check that
    // it is valid or even present.
    value = member.substr (pos + 1);
    return true;
}
} // namespace meridian::device::detail
