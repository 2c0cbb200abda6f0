#include "capture/nam/detail/JsonRead.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace quillmark::nam::detail
{
namespace
{
[[noreturn]] void fail (std::string_view what, std::string_view fault)
{
    throw std::runtime_error (std::string (what) + ": " + std::string (fault));
}

std::string keyName (std::string_view where, std::string_view key)
{
    return std::string (where) + " '" + std::string (key) + "'";
}
} // namespace

bool hasKey (const json& object, std::string_view key)
{
    return object.is_object() && object.find (key) != object.end();
}

const json& requireKey (const json& object, std::string_view key, std::string_view where)
{
    if (! object.is_object())
        fail (where, "expected a JSON object");
    const auto found = object.find (key);
    if (found == object.end())
        fail (keyName (where, key), "missing");
    return *found;
}

int readInt (const json& value, std::string_view what, long long minimum, long long maximum)
{
    long long result = 0;
    if (value.is_number_integer())
    {
        if (value.is_number_unsigned() && value.get<unsigned long long>() > (unsigned long long) maximum)
            fail (what, "value too large");
        result = value.get<long long>();
    }
    else if (value.is_number_float())
    {
        const double d = value.get<double>();
        if (! std::isfinite (d) || d != std::floor (d))
            fail (what, "expected a whole number");
        if (d < (double) minimum || d > (double) maximum)
            fail (what, "value " + value.dump() + " outside " + std::to_string (minimum) + " ... " + std::to_string (maximum));
        result = (long long) d;
    }
    else
        fail (what, "expected a whole number, got " + std::string (value.type_name()));
    if (result < minimum || result > maximum)
        fail (what, "value " + std::to_string (result) + " outside " + std::to_string (minimum) + " ... " + std::to_string (maximum));
    return (int) result;
}

int readIntKey (const json& object, std::string_view key, std::string_view where, long long minimum, long long maximum)
{
    return readInt (requireKey (object, key, where), keyName (where, key), minimum, maximum);
}

int readIntKeyOr (const json& object, std::string_view key, std::string_view where, long long minimum,
                  long long maximum, int fallback)
{
    return hasKey (object, key) ? readIntKey (object, key, where, minimum, maximum) : fallback;
}

bool readBool (const json& value, std::string_view what)
{
    if (! value.is_boolean())
        fail (what, "expected true or false, got " + std::string (value.type_name()));
    return value.get<bool>();
}

bool readBoolKey (const json& object, std::string_view key, std::string_view where)
{
    return readBool (requireKey (object, key, where), keyName (where, key));
}

double readNumber (const json& value, std::string_view what)
{
    if (! value.is_number())
        fail (what, "expected a number, got " + std::string (value.type_name()));
    const double d = value.get<double>();
    if (! std::isfinite (d))
        fail (what, "not a finite number");
    return d;
}

std::string readString (const json& value, std::string_view what)
{
    if (! value.is_string())
        fail (what, "expected a string, got " + std::string (value.type_name()));
    return value.get<std::string>();
}

std::vector<int> readIntArray (const json& value, std::string_view what, long long minimum, long long maximum)
{
    if (! value.is_array())
        fail (what, "expected an array");
    std::vector<int> result;
    result.reserve (value.size());
    for (size_t i = 0; i < value.size(); ++i)
        result.push_back (readInt (value[i], std::string (what) + "[" + std::to_string (i) + "]", minimum, maximum));
    return result;
}

std::vector<float> readWeights (const json& weights)
{
    if (! weights.is_array())
        fail ("weights", "expected an array of numbers");
    std::vector<float> result;
    result.reserve (weights.size());
    for (size_t i = 0; i < weights.size(); ++i)
    {
        const json& w = weights[i];
        if (! w.is_number())
            fail ("weights[" + std::to_string (i) + "]", "expected a number, got " + std::string (w.type_name()));
        const float f = (float) w.get<double>();
        if (! std::isfinite (f))
            fail ("weights[" + std::to_string (i) + "]", "not a finite number");
        result.push_back (f);
    }
    return result;
}

void checkDepth (const json& value, int maxDepth)
{
    std::vector<std::pair<const json*, int>> pending { { &value, 1 } };
    while (! pending.empty())
    {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (! node->is_structured())
            continue;
        if (depth > maxDepth)
            throw std::runtime_error ("JSON nested deeper than " + std::to_string (maxDepth) + " levels");
        for (const auto& child : *node)
            if (child.is_structured())
                pending.emplace_back (&child, depth + 1);
    }
}

bool nestingWithin (std::string_view text, int maxDepth) noexcept
{
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (inString)
        {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > maxDepth)
                return false;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return true;
}

void checkNesting (std::string_view text, int maxDepth)
{
    if (! nestingWithin (text, maxDepth))
        throw std::runtime_error ("JSON nested deeper than " + std::to_string (maxDepth) + " levels");
}
} // namespace quillmark::nam::detail
