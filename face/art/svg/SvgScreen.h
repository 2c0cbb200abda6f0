#pragma once

#include <cstddef>
#include <string_view>

namespace meridian::face
{
/** Decides whether an SVG document may be handed to the framework's XML and SVG readers, which
    read past the end of some path data, recurse with the nesting and overflow integers on
    coordinates far out of range. It reads the text itself, without recursion, and never
    changes it: a document it admits reaches the framework byte for byte.

    Admitted: readable XML (see `isReadableXml`) of at most `largestDocument` bytes, well formed
    with one `svg` root, at most `deepestNesting` levels and `mostElements` elements; every
    path's data well formed (see `SvgPathData`); every number finite and within
    `SvgPathData::largestNumber`; and every coordinate the framework would place, through the
    transforms, view boxes, stroke widths, font sizes and `use` references above it, within
    `largestReach`. Refused besides: `image` elements (the framework decodes or opens what they
    name without limits), text under a transform that magnifies (the framework misplaces it by
    the scale once per level), a `use` that names another `use`, dashes so fine against the outlines
    they may cut that the framework's dash loop would run for ever, and documents whose style
    sheet or references would make the framework's look-ups take quadratic time. */
class SvgScreen
{
public:
    static constexpr std::size_t largestDocument = 1u << 20;
    static constexpr int deepestNesting = 64;
    static constexpr int mostElements = 10000;
    static constexpr double largestReach = 1.0e6;

    [[nodiscard]] static bool admits (const char* text, std::size_t size) { return refusal (text, size).empty(); }

    /** Why the document is refused (a short phrase), or empty when it is admitted. */
    [[nodiscard]] static std::string_view refusal (const char* text, std::size_t size);
};
} // namespace meridian::face
