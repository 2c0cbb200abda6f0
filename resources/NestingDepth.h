#pragma once

#include <climits>
#include <cstddef>
#include <string_view>

namespace meridian
{
/** How deep the framework's recursive readers (`juce::parseXML`, `juce::JSON`) would nest a
    text, found by one linear pass that builds nothing, so a text too deep for the stack is
    refused before they see it. No file of ours nests past a dozen levels; `maxDepth` leaves
    room for any real one and keeps the readers (two frames a level, a few hundred bytes each)
    far from the stack's end. Any thread. */
class NestingDepth
{
public:
    static constexpr int maxDepth = 256;
    /** The depth of a text the pass cannot follow as the reader would: above any bound. */
    static constexpr int unfollowable = INT_MAX;

    struct Shape
    {
        int depth = 0;          // deepest level: 1 for a lone root element or a flat array, 0 for none
        std::size_t items = 0;  // elements (XML), or values an array or object holds (JSON: separators + 1)
        /** XML: an element that follows text among its siblings holds elements itself. The
            framework's single-line writer, which its properties reader uses on each value's
            XML, then writes a null line end (a crash). */
        bool holdsNestedElementAfterText = false;
    };

    /** XML as `juce::XmlDocument` walks it: comments, CDATA, processing instructions and
        quoted attribute values are skipped where it skips them, and a tag it gives up on
        opens nothing. Where the reader's reading depends on the locale (a byte above 127 or
        between 28 and 31 inside a tag, a document type, a malformed character reference, broken
        UTF-8), the depth is `unfollowable`. */
    [[nodiscard]] static Shape ofXml (std::string_view text);

    /** JSON as `juce::JSON` or nlohmann reads it: brackets and braces outside strings (either
        quote, backslash escapes), up to the first zero byte. An upper bound for both readers,
        which stop at the first fault. */
    [[nodiscard]] static Shape ofJson (std::string_view text);

    [[nodiscard]] static bool isWithin (const Shape& shape) noexcept { return shape.depth <= maxDepth; }
};
} // namespace meridian
