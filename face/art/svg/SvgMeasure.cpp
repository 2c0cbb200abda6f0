/*
 * Turns SVG number, length and transform text into values in two ways: `length` and `lengths` give
 * the value a reader would use, while `magnitude`, `transform` and `after` give limits that may be
 * too large. Nothing is kept between calls. Infinity stands for a number or matrix that is out of
 * range, so callers must compare against a limit before using a result.
 */
#include "face/art/svg/SvgMeasure.h"

#include "face/art/svg/SvgPathData.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <vector>

namespace meridian::face
{
namespace
{
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double degreesToRadians = 3.14159265358979323846 / 180.0;

bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isDigit (char c) { return c >= '0' && c <= '9'; }
bool isLetter (char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAlphanumeric (char c) { return isDigit (c) || isLetter (c); }

/** String::getFloatValue as the SVG reader uses it (parseSafeFloat): the leading number after
    spaces, 0 when there is none or it is not finite. */
float leadingNumber (std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && isSpace (text[at]))
        ++at;
    double value = 0.0;
    // A comma in front gives 0, not the number after it.
    if (at == text.size() || text[at] == ',' || ! SvgPathData::readNumber (text, at, value))
        return 0.0f;
    const auto single = (float) value;
    return std::isfinite (single) ? single : 0.0f;
}

/** SVGState::parseNextNumber with units allowed: the text of the next number, or empty. */
std::string_view nextNumber (std::string_view text, std::size_t& at)
{
    // A sign or digit also has to follow an "e" for it to count as an exponent; otherwise the "e"
    // falls to the unit letters below.
    const auto isStartOfNumber = [] (char c) { return isDigit (c) || c == '-' || c == '+'; };
    auto s = at;
    while (s < text.size() && (isSpace (text[s]) || text[s] == ','))
        ++s;
    const auto start = s;
    const auto peek = [&] (std::size_t i) { return i < text.size() ? text[i] : '\0'; };
    if (isStartOfNumber (peek (s)))
        ++s;
    while (isDigit (peek (s)))
        ++s;
    if (peek (s) == '.')
        for (++s; isDigit (peek (s));)
            ++s;
    if ((peek (s) == 'e' || peek (s) == 'E') && isStartOfNumber (peek (s + 1)))
        for (s += 2; isDigit (peek (s));)
            ++s;
    while (isLetter (peek (s)))
        ++s;
    // Moves on even when no number was found, past the separators already skipped. For ", 12.5mm
    // 7" the token is "12.5mm" and `at` ends on the 7.
    at = s;
    if (s == start)
        return {};
    while (at < text.size() && (isSpace (text[at]) || text[at] == ','))
        ++at;
    return text.substr (start, s - start);
}

// The top two rows of an affine matrix: x becomes m00 * x + m01 * y + m02, and y likewise from the
// second row. The defaults are the identity.
struct Matrix
{
    double m00 = 1, m01 = 0, m02 = 0, m10 = 0, m11 = 1, m12 = 0;

    /** `this` applied after `first`. */
    Matrix after (const Matrix& first) const
    {
        return { m00 * first.m00 + m01 * first.m10, m00 * first.m01 + m01 * first.m11, m00 * first.m02 + m01 * first.m12 + m02,
                 m10 * first.m00 + m11 * first.m10, m10 * first.m01 + m11 * first.m11, m10 * first.m02 + m11 * first.m12 + m12 };
    }
};

/** One item of a transform list as SVGState::parseTransform reads it from the start of `text`. */
Matrix transformItem (std::string_view text)
{
    const auto open = text.find ('(');
    std::string_view inside;
    if (open != std::string_view::npos)
    {
        inside = text.substr (open + 1);
        inside = inside.substr (0, inside.find (')'));
    }
    std::vector<std::string_view> tokens;
    for (std::size_t at = 0; at < inside.size();)
    {
        const auto end = std::min (inside.find_first_of (", ", at), inside.size());
        if (end > at)
            tokens.push_back (inside.substr (at, end - at));
        at = end + 1;
    }
    // Missing arguments stay 0 and those after the sixth are ignored.
    double n[6] = {};
    for (std::size_t i = 0; i < 6 && i < tokens.size(); ++i)
        n[i] = leadingNumber (tokens[i]);

    const auto startsWith = [&] (std::string_view name) {
        if (text.size() < name.size())
            return false;
        for (std::size_t i = 0; i < name.size(); ++i)
            if (std::tolower ((unsigned char) text[i]) != std::tolower ((unsigned char) name[i]))
                return false;
        return true;
    };
    // SVG lists the matrix by columns and this type holds rows: "matrix(1 2 3 4 5 6)" becomes the
    // rows 1 3 5 and 2 4 6.
    if (startsWith ("matrix"))
        return { n[0], n[2], n[4], n[1], n[3], n[5] };
    if (startsWith ("translate"))
        return { 1, 0, n[0], 0, 1, n[1] };
    // A single factor serves both axes; the token count tells "scale(2)" from "scale(2 0)".
    if (startsWith ("scale"))
        return { n[0], 0, 0, 0, tokens.size() > 1 ? n[1] : n[0], 0 };
    if (startsWith ("rotate"))
    {
        const double c = std::cos (n[0] * degreesToRadians), s = std::sin (n[0] * degreesToRadians);
        // The shift keeps the centre in place: "rotate(90 10 0)" has the shift (10, -10), which
        // takes (10, 0) back to itself.
        return { c, -s, -c * n[1] + s * n[2] + n[1], s, c, -s * n[1] - c * n[2] + n[2] };
    }
    if (startsWith ("skewX"))
        return { 1, std::tan (n[0] * degreesToRadians), 0, 0, 1, 0 };
    if (startsWith ("skewY"))
        return { 1, 0, 0, std::tan (n[0] * degreesToRadians), 1, 0 };
    // An unknown name changes nothing.
    return {};
}
} // namespace

double SvgMeasure::largestNumber (std::string_view text)
{
    double largest = 0.0;
    for (std::size_t i = 0; i < text.size();)
    {
        const char c = text[i];
        if (c == '#')
        {
            // Skipped whole, since a colour such as "#1e9999" would otherwise be read as a huge
            // number.
            for (++i; i < text.size() && isAlphanumeric (text[i]);)
                ++i;
            continue;
        }
        // A sign is not a start, so "-5" is read from its 5; only the size matters here.
        const bool starts = isDigit (c) || (c == '.' && i + 1 < text.size() && isDigit (text[i + 1]));
        double value = 0.0;
        auto at = i;
        if (! starts || ! SvgPathData::readNumber (text, at, value))
        {
            ++i;
            continue;
        }
        // Written as a negated "at most" so that a NaN is out of range too.
        if (! (std::abs (value) <= SvgPathData::largestNumber))
            return infinity;
        largest = std::max (largest, std::abs (value));
        i = at;
    }
    return largest;
}

double SvgMeasure::magnitude (std::string_view text, double percentOf)
{
    double unit = 1.0;
    // 96 is the largest factor `length` applies for these units, and a unit anywhere in the text
    // raises every number: "5mm 3" gives 480.
    for (const auto* name : { "in", "mm", "cm", "pc" })
        if (text.find (name) != std::string_view::npos)
            unit = 96.0;
    // For "50%" of 400 the unit is 4 and the result 200.
    if (text.find ('%') != std::string_view::npos)
        unit = std::max (unit, 0.01 * std::abs (percentOf));
    return largestNumber (text) * unit;
}

float SvgMeasure::length (std::string_view text, float percentOf)
{
    auto n = leadingNumber (text);
    std::size_t characters = 0;
    // Counts UTF-8 characters by leaving out continuation bytes. A unit needs more than two
    // characters, so "5%" is read as plain 5 while "10%" of 200 is 20.
    for (const char c : text)
        characters += ((unsigned char) c & 0xc0) != 0x80 ? 1 : 0;
    if (characters > 2)
    {
        const char n2 = text.back();
        const char n1 = text[text.size() - 2];
        constexpr float dpi = 96.0f;
        if (n1 == 'i' && n2 == 'n')
            n *= dpi;
        else if (n1 == 'm' && n2 == 'm')
            n *= dpi / 25.4f;
        else if (n1 == 'c' && n2 == 'm')
            n *= dpi / 2.54f;
        else if (n1 == 'p' && n2 == 'c')
            n *= 15.0f;
        else if (n2 == '%')
            n *= 0.01f * percentOf;
    }
    return n;
}

int SvgMeasure::lengths (std::string_view text, float* values, int count, float percentOfX, float percentOfY)
{
    std::size_t at = 0;
    for (int i = 0; i < count; ++i)
    {
        const auto token = nextNumber (text, at);
        if (token.empty())
            return i;
        // Even places are horizontal and odd ones vertical, as in a view box's x, y, width,
        // height. When the list ends early, the later values are left untouched.
        values[i] = length (token, i % 2 == 0 ? percentOfX : percentOfY);
    }
    return count;
}

SvgMeasure::Bound SvgMeasure::transform (std::string_view text)
{
    Matrix result;
    while (! text.empty())
    {
        // The item furthest right acts first: "translate(10 0) scale(2)" takes x to 2x + 10,
        // giving scale 2 and shift 10.
        result = result.after (transformItem (text));
        const auto close = text.find (')');
        text = close == std::string_view::npos ? std::string_view() : text.substr (close + 1);
        while (! text.empty() && isSpace (text.front()))
            text.remove_prefix (1);
    }
    // With both coordinates within p, a row can give at most the sum of its absolute factors times
    // p, so the larger row sum limits both axes.
    const double scale = std::max (std::abs (result.m00) + std::abs (result.m01), std::abs (result.m10) + std::abs (result.m11));
    const double shift = std::max (std::abs (result.m02), std::abs (result.m12));
    if (! std::isfinite (scale) || ! std::isfinite (shift))
        return { infinity, infinity };
    return { std::max (1.0, scale), shift };
}

SvgMeasure::Bound SvgMeasure::after (Bound outer, Bound inner)
{
    // Puts the inner limit into the outer one: outer (2, 5) and inner (3, 1) give scale 6 and
    // shift 2 * 1 + 5 = 7.
    return { outer.scale * inner.scale, outer.scale * inner.shift + outer.shift };
}
} // namespace meridian::face
