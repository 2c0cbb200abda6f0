/*
 * Parses settings text by one of two routes, once its nesting and item count are within limits. A
 * scan of the text outside strings looks for digit runs long enough to overflow: without one the
 * framework parses the text, with one a checked parser sends events to a builder. The builder
 * keeps a stack of open containers and a stack of names waiting for their values, and hands each
 * finished value to the container around it.
 */
#include "appkit/SettingsJson.h"

#include "appkit/DamagedFileGuard.h"
#include "resources/NestingDepth.h"
#include "resources/detail/OutsideJsonStrings.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmark::appkit
{
namespace
{
using json = nlohmann::json;

// The framework gathers an integer part in an int64, starting from the first digit or, after a
// '-', from any character's code less '0' (below 1.2e6); 12 more digits of any kind then stay
// below 1.2e18. It gathers an exponent in an int, skipping leading zeros.
constexpr std::size_t maxIntegerDigits = 12;
// Nine digits reach at most 999,999,999, which a 32-bit int holds; ten may not fit.
constexpr std::size_t maxExponentDigits = 9;

bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

/** Builds the framework's values from the checked parser's events: integers as int when their
    magnitude fits 31 bits and as int64 otherwise, as the framework does. */
class VarBuilder final : public json::json_sax_t
{
public:
    juce::var result() const { return root; }

    bool null() override { return add (juce::var()); }
    bool boolean (bool value) override { return add (juce::var (value)); }

    bool number_integer (json::number_integer_t value) override
    {
        // The smallest int64 has no positive counterpart, so negating it below would overflow.
        if (value == std::numeric_limits<json::number_integer_t>::min())
            return leaveOut();
        const auto magnitude = value < 0 ? -value : value;
        // 2,147,483,647 shifts to 0 and becomes an int; 3,000,000,000 shifts to 1 and becomes an
        // int64. So does -2,147,483,648, since its magnitude needs the 32nd bit.
        return add ((magnitude >> 31) != 0 ? juce::var (static_cast<juce::int64> (value)) : juce::var (static_cast<int> (value)));
    }

    // The parser reports integers without a minus sign here. One above the int64 maximum is left
    // out before the cast could change its value.
    bool number_unsigned (json::number_unsigned_t value) override
    {
        if (value > static_cast<json::number_unsigned_t> (std::numeric_limits<json::number_integer_t>::max()))
            return leaveOut();
        return number_integer (static_cast<json::number_integer_t> (value));
    }

    bool number_float (json::number_float_t value, const json::string_t& text) override
    {
        // An integer too long for 64 bits arrives here as a double; one past double's range
        // has already failed the parse.
        if (text.find_first_of (".eE") == json::string_t::npos)
            return leaveOut();
        return add (juce::var (static_cast<double> (value)));
    }

    bool string (json::string_t& value) override { return add (juce::var (juce::String::fromUTF8 (value.c_str()))); }
    bool binary (json::binary_t&) override { return false; }

    bool start_object (std::size_t) override
    {
        open.emplace_back (new juce::DynamicObject());
        return true;
    }

    bool key (json::string_t& name) override
    {
        const auto text = juce::String::fromUTF8 (name.c_str());
        // An empty name cannot be an identifier. Returning false stops the parser, so the whole
        // text is left unread, not just this member.
        if (text.isEmpty())
            return false;
        keys.push_back (text);
        return true;
    }

    bool end_object() override { return close(); }

    bool start_array (std::size_t) override
    {
        open.emplace_back (juce::Array<juce::var>());
        return true;
    }

    bool end_array() override { return close(); }

    bool parse_error (std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // The container must leave the stack before `add` runs, so that `add` finds its parent on top,
    // or an empty stack when it was the outermost.
    bool close()
    {
        auto finished = std::move (open.back());
        open.pop_back();
        return add (finished);
    }

    bool add (const juce::var& value)
    {
        if (open.empty())
        {
            root = value;
            return true;
        }
        auto& parent = open.back();
        if (parent.isArray())
        {
            parent.append (value);
            return true;
        }
        // The innermost name belongs to this value. In {"a":{"b":1}} the 1 takes "b", and the
        // closed inner object then takes "a". A repeated name replaces the earlier value.
        parent.getDynamicObject()->setProperty (juce::Identifier (keys.back()), value);
        keys.pop_back();
        return true;
    }

    // Skips a number but lets the parse go on. In an object its waiting name must go too, or the
    // enclosing object would later be stored under that name. In an array the later elements move
    // up one place.
    bool leaveOut()
    {
        if (! open.empty() && ! open.back().isArray())
            keys.pop_back();
        return true;
    }

    std::vector<juce::var> open;
    std::vector<juce::String> keys;
    juce::var root;
};

juce::var parseChecked (const juce::String& text)
{
    VarBuilder builder;
    const auto utf8 = text.toStdString();
    // Not strict: like the framework's reader, text after the first value is ignored.
    if (! json::sax_parse (utf8, &builder, json::input_format_t::json, false))
        return {};
    const auto parsed = builder.result();
    // A lone number, string or boolean is valid JSON but gives a void var here.
    return parsed.isArray() || parsed.getDynamicObject() != nullptr ? parsed : juce::var();
}
} // namespace

juce::var SettingsJson::parse (const juce::String& text)
{
    const auto shape = meridian::NestingDepth::ofJson (std::string_view (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    if (! meridian::NestingDepth::isWithin (shape) || shape.items > maxSettingsValues)
        return {};
    if (holdsOverlongNumber (text))
        return parseChecked (text);
    return juce::JSON::parse (text);
}

// Scans each run of digits as a whole and judges it by the characters just before it: an exponent,
// a fraction or an integer part.
bool SettingsJson::holdsOverlongNumber (const juce::String& text)
{
    const char* const bytes = text.toRawUTF8();
    const auto size = std::strlen (bytes);
    bool overlong = false;
    meridian::detail::forEachOutsideJsonStrings (std::string_view (bytes, size), [&] (std::size_t i)
    {
        // Once one run is too long the answer is settled, and the remaining characters are passed
        // over.
        if (overlong || ! isDigit (bytes[i]))
            return i;

        const auto start = i;
        while (i < size && isDigit (bytes[i]))
            ++i;
        // Gives a zero character before the start of the text, so a number at the very beginning
        // needs no special case.
        const auto charBefore = [bytes, start] (std::size_t back) { return start >= back ? bytes[start - back] : char (0); };
        const bool isSigned = charBefore (1) == '+' || charBefore (1) == '-';
        const char mark = charBefore (isSigned ? 2 : 1);
        const char beforeMark = charBefore (isSigned ? 3 : 2);
        // In "1.5e-0012" the run "0012" has '-', 'e' and '5' before it, so it is an exponent. A
        // digit or point must precede the 'e', which keeps other words ending in that letter out.
        const bool isExponent = (mark == 'e' || mark == 'E') && (isDigit (beforeMark) || beforeMark == '.');
        const bool isFraction = charBefore (1) == '.' && isDigit (charBefore (2));

        if (isExponent)
        {
            // Leading zeros do not count in an exponent: "0012" has two significant digits.
            auto significant = start;
            while (significant < i && bytes[significant] == '0')
                ++significant;
            overlong = i - significant > maxExponentDigits;
        }
        else
        {
            // Leading zeros do count in an integer part, and digits after a decimal point have no
            // limit here.
            overlong = ! isFraction && i - start > maxIntegerDigits;
        }
        // The callback answers with the last index it dealt with, here the run's final digit.
        return i - 1;
    });
    return overlong;
}
} // namespace quillmark::appkit
