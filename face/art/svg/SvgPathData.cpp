/*
 * Walks SVG path data once from left to right and works out how far from the origin its points lie
 * and a length its outline cannot exceed, or finds the data malformed. The walk takes a command
 * letter, then as many groups of numbers as follow it, all read through one shared position. The
 * current point, the last control point and the previous command pass from one group to the next,
 * so groups must be taken in order. The first failure ends the walk without an extent.
 */
#include "face/art/svg/SvgPathData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace meridian::face
{
namespace
{
bool isSeparator (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == ','; }
bool isDigit (char c) { return c >= '0' && c <= '9'; }
bool isCommand (char c) { return c != 0 && std::string_view ("MmLlHhVvCcSsQqTtAaZz").find (c) != std::string_view::npos; }

struct Point
{
    float x = 0.0f, y = 0.0f;
    Point operator+ (Point other) const { return { x + other.x, y + other.y }; }
    Point operator- (Point other) const { return { x - other.x, y - other.y }; }
    bool operator!= (Point other) const { return x != other.x || y != other.y; }
};

/** The framework's path walk (juce_SVGParser.cpp, SVGState::parsePathString) in the same float
    arithmetic, noting the largest coordinate it would hand the path. */
class PathWalk
{
public:
    explicit PathWalk (std::string_view dataIn) : data (dataIn) {}

    std::optional<SvgPathData::Extent> run()
    {
        for (;;)
        {
            // A comma is left in place here, so one before a command letter or at the end of the
            // data is refused, as in "M0 0,L5 5".
            while (at < data.size() && isSeparator (data[at]) && data[at] != ',')
                ++at;
            if (at == data.size())
                return SvgPathData::Extent { reached, length };
            const char letter = data[at];
            if (! isCommand (letter))
                return std::nullopt;
            ++at;
            const bool isRelative = letter >= 'a';
            if (letter == 'Z' || letter == 'z')
            {
                // Closing draws a line back to the subpath's start, which adds length but no
                // reach, since that point was noted already or is the origin. Recording 'M' keeps
                // a following S or T from reflecting an old control point.
                step (subpathStart);
                last = last2 = subpathStart;
                previous = 'M';
                continue;
            }
            char command = letter;
            do
            {
                if (! group (command, isRelative))
                    return std::nullopt;
                // Further pairs after a move are lines: "M0 0 10 0" draws to (10, 0). The
                // lower-case letter does not make them relative, because `isRelative` still comes
                // from the letter read.
                if (command == 'M' || command == 'm')
                    command = 'l';
                // Set after the group, so S and T see the command before their own.
                previous = command;
            } while (numberFollows());
        }
    }

private:
    std::string_view data;
    std::size_t at = 0;
    Point subpathStart, last, last2;
    char previous = 0;
    double reached = 0.0, length = 0.0;
    Point pen; // where the path's last segment ended

    bool numberFollows() const
    {
        auto next = at;
        while (next < data.size() && isSeparator (data[next]))
            ++next;
        if (next == data.size())
            return false;
        const char c = data[next];
        return isDigit (c) || c == '.' || c == '+' || c == '-';
    }

    bool number (float& value)
    {
        double read = 0.0;
        // The limit holds for the number as written, before it is narrowed to float; relative
        // steps may add up past it, and the reach then shows the sum.
        if (! SvgPathData::readNumber (data, at, read) || ! (std::abs (read) <= SvgPathData::largestNumber))
            return false;
        value = (float) read;
        return true;
    }

    bool coords (Point& p) { return number (p.x) && number (p.y); }

    // A flag is one character, so "0110" after the angle reads as flags 0 and 1 and then the
    // number 10. Its value is dropped because `arc` bounds the whole ellipse, whichever part is
    // drawn.
    bool flag()
    {
        while (at < data.size() && isSeparator (data[at]))
            ++at;
        if (at == data.size() || (data[at] != '0' && data[at] != '1'))
            return false;
        ++at;
        return true;
    }

    /** A point the path is drawn through, in order. */
    void note (Point p)
    {
        // Control points count as well: a Bezier curve stays inside the hull of its control points
        // and is no longer than the polygon through them.
        reached = std::max ({ reached, (double) std::abs (p.x), (double) std::abs (p.y) });
        step (p);
    }
    void step (Point p)
    {
        length += std::hypot ((double) p.x - pen.x, (double) p.y - pen.y);
        pen = p;
    }

    bool group (char command, bool isRelative)
    {
        const Point origin = isRelative ? last : Point {};
        Point p1, p2, p3;
        switch (command)
        {
            case 'M': case 'm': case 'L': case 'l':
                if (! coords (p1))
                    return false;
                p1 = p1 + origin;
                if (command == 'M' || command == 'm')
                {
                    subpathStart = p1;
                    // The pen jumps without drawing, so the `note` below adds no length for the
                    // move.
                    pen = p1;
                }
                note (p1);
                last2 = last = p1;
                return true;
            case 'H': case 'h':
                if (! number (p1.x))
                    return false;
                p1.x += origin.x;
                note (Point { p1.x, last.y });
                last2.x = last.x;
                last.x = p1.x;
                return true;
            case 'V': case 'v':
                if (! number (p1.y))
                    return false;
                p1.y += origin.y;
                note (Point { last.x, p1.y });
                last2.y = last.y;
                last.y = p1.y;
                return true;
            case 'C': case 'c':
                if (! (coords (p1) && coords (p2) && coords (p3)))
                    return false;
                p1 = p1 + origin; p2 = p2 + origin; p3 = p3 + origin;
                note (p1); note (p2); note (p3);
                last2 = p2;
                last = p3;
                return true;
            case 'S': case 's':
                if (! (coords (p1) && coords (p3)))
                    return false;
                p1 = p1 + origin; p3 = p3 + origin;
                p2 = last;
                // After a cubic curve the first control point mirrors the last one about the
                // current point: with `last` at (10, 0) and `last2` at (8, 3) it is (12, -3).
                // Otherwise it is the current point.
                if (std::string_view ("CcSs").find (previous) != std::string_view::npos)
                    p2 = p2 + (last - last2);
                // The length follows drawing order, so the mirrored point comes before the control
                // point that was read.
                note (p2); note (p1); note (p3);
                last2 = p1;
                last = p3;
                return true;
            case 'Q': case 'q':
                if (! (coords (p1) && coords (p2)))
                    return false;
                p1 = p1 + origin; p2 = p2 + origin;
                note (p1); note (p2);
                last2 = p1;
                last = p2;
                return true;
            case 'T': case 't':
                if (! coords (p1))
                    return false;
                p1 = p1 + origin;
                p2 = last;
                if (std::string_view ("QqTt").find (previous) != std::string_view::npos)
                    p2 = p2 + (last - last2);
                note (p2); note (p1);
                last2 = p2;
                last = p1;
                return true;
            default:
                return arc (isRelative);
        }
    }

    bool arc (bool isRelative)
    {
        Point radii, end;
        float angleDegrees = 0.0f;
        if (! (coords (radii) && number (angleDegrees) && flag() && flag() && coords (end)))
            return false;
        if (isRelative)
            end = end + last;
        // An arc that ends where it starts adds nothing, and its radii may then be zero; between
        // two points they are divided by below.
        if (last != end)
        {
            if (radii.x == 0.0f || radii.y == 0.0f)
                return false;
            // The framework grows radii too small to join the points by sqrt (s).
            const double angle = (double) (angleDegrees * (3.14159265358979323846f / 180.0f));
            const double midX = ((double) last.x - end.x) * 0.5, midY = ((double) last.y - end.y) * 0.5;
            const double xp = std::cos (angle) * midX + std::sin (angle) * midY;
            const double yp = std::cos (angle) * midY - std::sin (angle) * midX;
            const double rx = radii.x, ry = radii.y;
            const double s = (xp * xp) / (rx * rx) + (yp * yp) / (ry * ry);
            // From (0, 0) to (20, 0) with radii 5 and no rotation, s is 100 / 25 = 4, so the
            // larger radius doubles to 10.
            const double grown = std::max (std::abs (rx), std::abs (ry)) * std::max (1.0, std::sqrt (s));
            const double ends = std::max ({ std::abs ((double) last.x), std::abs ((double) last.y),
                                            std::abs ((double) end.x), std::abs ((double) end.y) });
            if (! std::isfinite (grown))
                return false;
            // Both ends lie on the ellipse, so no point of it is further from them than twice the
            // larger radius: 20 + 2 * 10 = 40 in the example above. The length takes a circle of
            // that radius, about 62.8.
            reached = std::max (reached, ends + 2.0 * grown);
            length += 2.0 * 3.14159265358979323846 * grown;
        }
        note (end);
        last2 = last;
        last = end;
        return true;
    }
};
} // namespace

bool SvgPathData::readNumber (std::string_view data, std::size_t& at, double& value)
{
    auto i = at;
    while (i < data.size() && isSeparator (data[i]))
        ++i;
    const auto start = i;
    if (i < data.size() && (data[i] == '+' || data[i] == '-'))
        ++i;
    std::size_t digits = 0;
    for (; i < data.size() && isDigit (data[i]); ++i)
        ++digits;
    if (i < data.size() && data[i] == '.')
        for (++i; i < data.size() && isDigit (data[i]); ++i)
            ++digits;
    if (digits == 0)
        return false;
    // In "2em" no digit follows the mark, so 2 is read and `at` stops on the "e"; "1e-3" is taken
    // whole.
    if (i < data.size() && (data[i] == 'e' || data[i] == 'E'))
    {
        auto mark = i + 1;
        if (mark < data.size() && (data[mark] == '+' || data[mark] == '-'))
            ++mark;
        if (mark < data.size() && isDigit (data[mark]))
            for (i = mark; i < data.size() && isDigit (data[i]);)
                ++i;
    }
    // `from_chars` does not accept a leading plus, so it is stepped over; a minus stays.
    const auto* first = data.data() + start + (data[start] == '+' ? 1 : 0);
    const auto result = std::from_chars (first, data.data() + i, value);
    if (result.ec == std::errc::result_out_of_range)
        value = std::numeric_limits<double>::infinity();
    else if (result.ec != std::errc())
        return false;
    at = i;
    return true;
}

std::optional<SvgPathData::Extent> SvgPathData::extent (std::string_view data)
{
    return PathWalk (data).run();
}
} // namespace meridian::face
