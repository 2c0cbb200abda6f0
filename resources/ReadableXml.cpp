#include "resources/ReadableXml.h"

#include "resources/NestingDepth.h"
#include "resources/Utf8.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <limits>

namespace meridian
{
namespace
{
/** "&name;", "&#digits;" or "&#xhex;" at the start of `text`: the reader runs past the end of a
    text on a reference that is cut off. */
bool isWellFormedReference (std::string_view text)
{
    const auto end = text.find (';');
    if (end == std::string_view::npos || end < 2 || end > 12)
        return false;
    auto body = text.substr (1, end - 1);
    const auto isDigit = [] (char c) { return c >= '0' && c <= '9'; };
    const auto isHex = [&] (char c) { return isDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
    const auto isLetter = [] (char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (body.front() != '#')
        return std::all_of (body.begin(), body.end(), isLetter);
    body.remove_prefix (1);
    if (! body.empty() && (body.front() == 'x' || body.front() == 'X'))
    {
        body.remove_prefix (1);
        return ! body.empty() && std::all_of (body.begin(), body.end(), isHex);
    }
    return ! body.empty() && std::all_of (body.begin(), body.end(), isDigit);
}
} // namespace

std::string_view withoutLeadingXmlSpace (std::string_view text)
{
    if (text.substr (0, 3) == "\xef\xbb\xbf")
        text.remove_prefix (3);
    while (! text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' || text.front() == '\n'))
        text.remove_prefix (1);
    return text;
}

bool holdsOnlyReadableXmlConstructs (const char* text, std::size_t size)
{
    if (text == nullptr)
        return size == 0;
    if (size > static_cast<std::size_t> (std::numeric_limits<int>::max()))
        return false;
    // Up to a zero byte, where the reader stops, and strictly: JUCE's own check passes overlong
    // forms (C0 80 for a NUL), which its strings then copy past their end.
    const std::string_view whole (text, size);
    if (! isValidUtf8 (whole.substr (0, whole.find ('\0'))))
        return false;

    auto rest = withoutLeadingXmlSpace (std::string_view (text, size));
    rest = rest.substr (0, rest.find ('\0')); // the reader stops at a zero byte
    if (rest.substr (0, 5) == "<?xml")
    {
        const auto end = rest.find ("?>");
        if (end == std::string_view::npos)
            return false;
        rest.remove_prefix (end + 2);
    }
    if (rest.find ("<?") != std::string_view::npos)
        return false;
    for (auto at = rest.find ("<!"); at != std::string_view::npos; at = rest.find ("<!", at + 2))
    {
        const auto tail = rest.substr (at);
        if (tail.substr (0, 4) != "<!--" && tail.substr (0, 9) != "<![CDATA[")
            return false;
    }
    for (auto at = rest.find ('&'); at != std::string_view::npos; at = rest.find ('&', at + 1))
        if (! isWellFormedReference (rest.substr (at)))
            return false;
    return true;
}

bool isReadableXml (const char* text, std::size_t size)
{
    return holdsOnlyReadableXmlConstructs (text, size)
           && (text == nullptr || NestingDepth::isWithin (NestingDepth::ofXml (std::string_view (text, size))));
}
} // namespace meridian
