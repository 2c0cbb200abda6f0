/*
 * Builds a table tree from a State and has the document writer turn it into text. Fractional
 * values become Decimals and whole-number fields are rounded to integers. The two kinds of failure
 * surface at different times: a failed rounding clears a flag shared by the builders, while a
 * refused Decimal shows only when the writer meets it. toText therefore checks once before and
 * once after serialising.
 */
#include "cabinets/document/CabinetWriter.h"

#include "cabinets/document/DocumentLimits.h"
#include "cabinets/document/DocumentWriter.h"

#include <cmath>
#include <cstdint>
#include <string_view>

namespace cabir
{
namespace
{
using doc::Table;
using doc::Value;

// Every int yields a word: negative values give "own", 3 and above give "half".
const char* backWord (int back)
{
    if (back < 0)
        return "own";
    switch (back)
    {
        case 0: return "closed";
        case 1: return "ported";
        case 2: return "open";
        default: return "half";
    }
}

/** Halves away from zero; nothing for values that are not finite or leave the int64 range. */
std::optional<std::int64_t> roundedInteger (double x)
{
    if (! std::isfinite (x))
        return std::nullopt;
    const double r = std::round (x);
    // -2^63 fits an int64 and 2^63 does not, hence < on one side and >= on the other. Casting a
    // value outside this range would be undefined behaviour.
    if (r < -9223372036854775808.0 || r >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<std::int64_t> (r);
}

/** Collects keys into a table in order; remembers when an integer field could not be rounded. */
struct TableBuilder
{
    Table table;
    // Refers to the caller's flag, which must outlive the builder. The builders for the equaliser
    // and its bells clear the same one, and none of them sets it back to true.
    bool& isValid;

    void add (std::string key, Value value) { table.insert (std::move (key), std::move (value)); }
    // Needed beside the bool overload: a char pointer converts to bool more readily than to
    // std::string, so without it a text literal would be written as a flag.
    void add (std::string key, const char* text) { add (std::move (key), Value (text)); }
    void add (std::string key, const std::string& text) { add (std::move (key), Value (text)); }
    void add (std::string key, bool flag) { add (std::move (key), Value (flag)); }
    void add (std::string key, doc::Decimal d) { add (std::move (key), Value (d)); }

    // On failure the key is left out and building goes on; the cleared flag makes toText give
    // nothing in the end.
    void addRounded (std::string key, double x)
    {
        if (const auto i = roundedInteger (x))
            add (std::move (key), Value (*i));
        else
            isValid = false;
    }
};

bool eqIsDefault (const Eq& eq)
{
    return eq == Eq {};
}

Table eqTable (const Eq& eq, bool& isValid)
{
    TableBuilder t { {}, isValid };
    t.add ("on", eq.on);
    t.addRounded ("high_pass", eq.highPass);
    t.addRounded ("low_pass", eq.lowPass);
    t.add ("high_pass_slope", Value (std::int64_t { eq.highPassSlope }));
    t.add ("low_pass_slope", Value (std::int64_t { eq.lowPassSlope }));
    for (std::size_t n = 0; n < eq.bells.size(); ++n)
    {
        TableBuilder bell { {}, isValid };
        bell.addRounded ("hz", eq.bells[n].hz);
        bell.add ("db", decimalOf (eq.bells[n].db, 1));
        bell.add ("q", decimalOf (eq.bells[n].q, 2));
        t.add ("bell" + std::to_string (n + 1), Value (std::move (bell.table)));
    }
    // A member of a local is not moved implicitly on return, so without std::move the table would
    // be copied.
    return std::move (t.table);
}
} // namespace

// Works on the magnitude and puts the sign back last, which makes halves go away from zero on both
// sides. With 3 digits, -0.0625 scales to 62.5, becomes 63 and gives -63 at scale 3, that is
// -0.063.
doc::Decimal decimalOf (double x, int digits)
{
    const double unit = digits == 1 ? 10.0 : digits == 2 ? 100.0 : 1000.0;
    const double limit = static_cast<double> (doc::maxMantissa);
    const double m = std::fabs (x) * unit;
    doc::Decimal refused { 0, 0, false };
    // Must come before the cast to an integer, which is undefined for such values. Infinity needs
    // no test of its own because it exceeds the limit.
    if (std::isnan (m) || m > limit)
        return refused;
    auto n = static_cast<std::uint64_t> (m);
    if (m - static_cast<double> (n) >= 0.5)
        ++n;
    if (n > doc::maxMantissa)
        return refused;
    const bool negative = std::signbit (x);
    const auto magnitude = static_cast<std::int64_t> (n);
    // An integer zero cannot carry a sign, so the last field does: -0.0001 with 3 digits rounds to
    // 0 and is still marked negative.
    return doc::Decimal { negative ? -magnitude : magnitude, static_cast<std::uint8_t> (digits), negative && n == 0 };
}

Table micTable (const Mic& mic)
{
    Table t;
    t.insert ("on", Value (mic.on));
    // An empty model is written as no key at all; micModelKnown accepts a microphone without one.
    if (! mic.model.empty())
        t.insert ("model", Value (mic.model));
    t.insert ("x", Value (decimalOf (mic.x, 3)));
    t.insert ("y", Value (decimalOf (mic.y, 3)));
    t.insert ("distance", Value (decimalOf (mic.distance, 3)));
    t.insert ("angle", Value (decimalOf (mic.angle, 1)));
    return t;
}

std::optional<std::string> toText (const State& state)
{
    bool isValid = true;
    TableBuilder root { {}, isValid };
    root.add ("cabir", Value (std::int64_t { 1 }));
    root.add ("box", state.box);
    root.add ("back", backWord (state.back));
    if (! state.speaker.empty())
        root.add ("speaker", state.speaker);
    if (state.wall)
        root.add ("wall", true);
    if (! state.cone.empty())
        root.add ("cone", state.cone);
    if (! state.room.empty())
        root.add ("room", state.room);
    root.add ("horn", state.horn);
    root.addRounded ("horn_db", state.hornDb);
    root.add ("blend", decimalOf (state.blend, 3));
    root.add ("align", state.align);
    root.add ("invert", state.invert);

    // micTable serves both microphones, so the shift that only b has is added here.
    Table b = micTable (state.micB);
    b.insert ("shift", Value (decimalOf (state.shift, 3)));
    Table mic;
    mic.insert ("a", Value (micTable (state.micA)));
    mic.insert ("b", Value (std::move (b)));
    root.add ("mic", Value (std::move (mic)));
    // Without an eq table the reader sets both slopes to 12, so leaving the table out relies on 12
    // also being the default slope of Eq.
    if (! eqIsDefault (state.eq))
        root.add ("eq", Value (eqTable (state.eq, isValid)));

    if (! isValid)
        return std::nullopt;
    doc::Writer writer;
    doc::writeTable (writer, root.table, {}, 0);
    if (writer.failed)
        return std::nullopt;

    // The mic table holds only sub-tables; drop its empty header so mic.a follows the root keys.
    constexpr std::string_view emptyMicHeader = "[mic]\n\n[mic.a]";
    // The 7 bytes are "[mic]" and the two line feeds after it. When the sequence is not found the
    // text stays as the writer made it.
    if (const auto at = writer.out.find (emptyMicHeader); at != std::string::npos)
        writer.out.erase (at, 7);
    return std::move (writer.out);
}
} // namespace cabir
