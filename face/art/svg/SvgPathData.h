#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace meridian::face
{
/** Reads SVG path data ("d") the way the framework's SVG reader walks it, without building a
    path. Data is well formed when every command letter is followed by whole groups of the
    numbers it needs (an arc's flags "0" or "1"), every number is finite and within
    `largestNumber`, and no arc between two points has a zero radius (the framework turns one
    into NaN). Empty data is well formed and reaches nothing. */
class SvgPathData
{
public:
    static constexpr double largestNumber = 1.0e6;

    struct Extent
    {
        /** The largest coordinate magnitude the path reaches: end, control and reflected
            points, and each arc's extent with its radii grown as the framework grows them. */
        double reach = 0.0;
        /** At least the path's length: its control polygons, arcs as whole ellipses. */
        double length = 0.0;
    };

    /** The extent of the path, or nothing when the data is not well formed. */
    [[nodiscard]] static std::optional<Extent> extent (std::string_view data);

    /** Reads one number as the framework does after skipping spaces and commas: an optional
        sign, digits with an optional fraction (at least one digit) and an optional exponent
        (a mark not followed by digits is left unread). Out of range reads as infinity. False,
        with `at` unchanged, when no number starts there. */
    [[nodiscard]] static bool readNumber (std::string_view data, std::size_t& at, double& value);
};
} // namespace meridian::face
