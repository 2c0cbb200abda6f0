/*
 * Reads typed values out of parsed JSON for the code that builds rig records. The scalar, array
 * and object readers share one lookup, member(), and then test the JSON type, so a missing key and
 * a key of the wrong type give the same fallback, empty result or null pointer. Integers go
 * through a 64-bit read before they are narrowed to int. Returned pointers refer into the caller's
 * document, which must outlive them and stay unchanged while they are used.
 */
#pragma once

#include "capture/devices/PackRecords.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

namespace meridian::device::detail
{
using Json = nlohmann::json;

/** A fault that rejects a whole rig description (caught by readRig). */
struct RigFormatError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Typed member reads: a member of the wrong JSON type counts as absent.

inline const Json* member (const Json& object, const char* key)
{
    // Lets callers pass a JSON value whose type they have not checked, such as an array element;
    // anything but an object has no members.
    if (! object.is_object())
        return nullptr;
    const auto it = object.find (key);
    return it == object.end() ? nullptr : &*it;
}

// Tests presence only: {"hz": "x"} holds "hz", while readOptionalNumber on it gives none. Null
// counts as present too.
inline bool holds (const Json& object, const char* key) { return member (object, key) != nullptr; }

inline std::string readString (const Json& object, const char* key, const std::string& fallback = {})
{
    const auto* m = member (object, key);
    return m != nullptr && m->is_string() ? m->get<std::string>() : fallback;
}

/** The integer as written, saturated to int64 for huge unsigned values; none for
    fractions and exponents. Range checks run on this wide value, so a huge integer
    never wraps into an accepted range. */
inline std::optional<std::int64_t> readWideInteger (const Json& object, const char* key)
{
    const auto* m = member (object, key);
    if (m == nullptr || ! m->is_number_integer())
        return std::nullopt;
    // The parser stores non-negative integers as unsigned, so ordinary positive values take this
    // branch too. 9223372036854775808 becomes 9223372036854775807. A literal too large for uint64
    // is parsed as a float and has already returned none.
    if (m->is_number_unsigned())
    {
        const auto u = m->get<std::uint64_t>();
        return u > (std::uint64_t) std::numeric_limits<std::int64_t>::max()
                   ? std::numeric_limits<std::int64_t>::max()
                   : (std::int64_t) u;
    }
    return m->get<std::int64_t>();
}

// Clamps where a plain cast could wrap: with a 32-bit int, 3000000000 becomes 2147483647.
inline int saturatedInt (std::int64_t v)
{
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return (int) v;
}

// The fallback stands in for an absent or non-integer member only; an integer out of int's range
// is saturated instead.
inline int readInt (const Json& object, const char* key, int fallback = 0)
{
    const auto v = readWideInteger (object, key);
    return v ? saturatedInt (*v) : fallback;
}

/** An integer inside [lo, hi], else none. */
inline std::optional<int> readIntIn (const Json& object, const char* key, std::int64_t lo, std::int64_t hi)
{
    const auto v = readWideInteger (object, key);
    if (! v || *v < lo || *v > hi)
        return std::nullopt;
    // The cast keeps the value only while lo and hi themselves lie within int's range, which
    // callers must ensure.
    return (int) *v;
}

// Integers are accepted as well as fractions, so 5 reads as 5.0. Range and sign are left to the
// caller.
inline std::optional<double> readOptionalNumber (const Json& object, const char* key)
{
    const auto* m = member (object, key);
    if (m == nullptr || ! m->is_number())
        return std::nullopt;
    return m->get<double>();
}

inline double readNumber (const Json& object, const char* key, double fallback = 0.0)
{
    return readOptionalNumber (object, key).value_or (fallback);
}

inline bool readBool (const Json& object, const char* key, bool fallback)
{
    const auto* m = member (object, key);
    return m != nullptr && m->is_boolean() ? m->get<bool>() : fallback;
}

inline const Json* readArray (const Json& object, const char* key)
{
    const auto* m = member (object, key);
    return m != nullptr && m->is_array() ? m : nullptr;
}

inline const Json* readObject (const Json& object, const char* key)
{
    const auto* m = member (object, key);
    return m != nullptr && m->is_object() ? m : nullptr;
}

/** Strings as written; numbers, booleans and null as compact JSON; none for containers. */
inline std::optional<std::string> valueText (const Json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number() || value.is_boolean() || value.is_null())
        return value.dump();
    return std::nullopt;
}

// Members that hold an array or object are left out and the rest become text: {"gain": 5, "eq":
// [1]} gives only gain = "5".
inline TextMap readTextMap (const Json& object, const char* key)
{
    TextMap result;
    if (const auto* m = readObject (object, key))
        for (const auto& [name, value] : m->items())
            if (auto text = valueText (value))
                result[name] = std::move (*text);
    return result;
}

inline std::vector<std::string> readStrings (const Json& object, const char* key)
{
    std::vector<std::string> result;
    if (const auto* m = readArray (object, key))
        for (const auto& element : *m)
            if (element.is_string())
                result.push_back (element.get<std::string>());
    return result;
}

// Skips elements that are not numbers, so later values move up: [1, "x", 3] gives two values. A
// caller that needs one value per grid point must compare the size.
inline std::vector<double> readNumbers (const Json& object, const char* key)
{
    std::vector<double> result;
    if (const auto* m = readArray (object, key))
        for (const auto& element : *m)
            if (element.is_number())
                result.push_back (element.get<double>());
    return result;
}

// Without a "grid" object the default Grid is returned. When the object is there, a missing edge
// becomes 20 or 20000 and a missing count becomes 0 points.
inline Grid readGrid (const Json& object)
{
    Grid grid;
    if (const auto* g = readObject (object, "grid"))
    {
        grid.fLo = readNumber (*g, "f_lo", 20.0);
        grid.fHi = readNumber (*g, "f_hi", 20000.0);
        grid.points = readInt (*g, "points", 0);
    }
    return grid;
}

// Members missing from a present "trusted" object read as 0; without the object the default
// Trusted is returned.
inline Trusted readTrusted (const Json& object)
{
    Trusted trusted;
    if (const auto* t = readObject (object, "trusted"))
    {
        trusted.loHz = readNumber (*t, "lo_hz");
        trusted.hiHz = readNumber (*t, "hi_hz");
        trusted.spanDb = readNumber (*t, "span_db");
        trusted.loIndex = readInt (*t, "lo_index");
        trusted.hiIndex = readInt (*t, "hi_index");
        trusted.levels = readInt (*t, "levels");
    }
    return trusted;
}

// Readers of the three large blocks of a neural stage (one .cpp each).
void readCaptureSet (const Json& stageObject, CaptureSet& captures);
void readTones (const Json& stageObject, std::vector<Tone>& tones);   // throws RigFormatError
void readBlends (const Json& stageObject, std::vector<Blend>& blends); // throws RigFormatError
} // namespace meridian::device::detail
