/*
 * Turns document text into a State in three stages: parse it to a table tree, copy the known keys
 * into fields, then convert the words and numbers that need it. Nested tables get Readers of their
 * own, but all of them add to one problem list. That list is judged only after the last key has
 * been read, and one problem that is not tolerated discards the whole State. Values that need
 * conversion wait in locals until then.
 */
#include "cabinets/document/CabinetReader.h"

#include "cabinets/document/DocumentParser.h"
#include "cabinets/document/DocumentReader.h"

#include <algorithm>
#include <string>
#include <vector>

namespace cabir
{
namespace
{
using doc::IntBounds;
using doc::Kind;
using doc::NumberBounds;
using doc::ProblemKind;
using doc::Reader;

constexpr NumberBounds micPlacement { -1.5, 1.5 };

// Matching is exact, and any word not listed gives Back::own. An unknown word such as "Open"
// therefore does not refuse the document.
int backOf (const std::string& word)
{
    if (word == "closed")
        return static_cast<int> (Back::closed);
    if (word == "ported")
        return static_cast<int> (Back::ported);
    if (word == "open")
        return static_cast<int> (Back::open);
    if (word == "half")
        return static_cast<int> (Back::half);
    return static_cast<int> (Back::own);
}

// Picks the nearest of the four slopes, with the midpoints 9, 18 and 36 going up: 8 gives 6, 9
// gives 12, 20 gives 24 and 36 gives 48.
int snapSlope (std::int64_t slope)
{
    if (slope < 9)
        return 6;
    if (slope < 18)
        return 12;
    if (slope < 36)
        return 24;
    return 48;
}

/** The table under `name` in the reader's table, or null: an absent key is fine, anything but
    a table is a WrongType. */
const doc::Table* subTable (Reader& reader, std::string_view name)
{
    const doc::Value* v = reader.find (name, true);
    if (v == nullptr)
        return nullptr;
    if (v->kind() != Kind::Table)
    {
        reader.report (ProblemKind::WrongType, reader.pathOf (name), v->position);
        return nullptr;
    }
    return &v->table();
}

// A null `shift` leaves that key unread; only microphone b passes a target for it.
void readMic (Reader& reader, Mic& mic, double* shift)
{
    reader.readFlag ("on", mic.on);
    reader.readText ("model", mic.model, true);
    reader.readNumber ("x", mic.x, micPlacement);
    reader.readNumber ("y", mic.y, micPlacement);
    reader.readNumber ("distance", mic.distance, { 0.001, 2.0 });
    reader.readNumber ("angle", mic.angle, { 0.0, 90.0 });
    if (shift != nullptr)
        reader.readNumber ("shift", *shift, { -2.0, 2.0 });
    reader.finish();
}

// The slopes leave as raw integers within 6 to 48; readState snaps them later, so a 7 is accepted
// here and ends as 6.
void readEq (Reader& reader, Eq& eq, std::int64_t& highSlope, std::int64_t& lowSlope, std::vector<doc::Problem>& problems)
{
    reader.readFlag ("on", eq.on);
    reader.readNumber ("high_pass", eq.highPass, { 0.0, 2000.0 });
    reader.readNumber ("low_pass", eq.lowPass, { 0.0, 24000.0 });
    reader.readInteger ("high_pass_slope", highSlope, IntBounds { 6, 48 }, true);
    reader.readInteger ("low_pass_slope", lowSlope, IntBounds { 6, 48 }, true);
    for (std::size_t n = 0; n < eq.bells.size(); ++n)
    {
        // Keys count from 1 while the array counts from 0: bell1 fills eq.bells[0].
        const auto key = "bell" + std::to_string (n + 1);
        if (const auto* table = subTable (reader, key))
        {
            Reader bell (*table, problems, 1, reader.pathOf (key));
            bell.readNumber ("hz", eq.bells[n].hz, { 20.0, 20000.0 });
            bell.readNumber ("db", eq.bells[n].db, { -24.0, 24.0 });
            bell.readNumber ("q", eq.bells[n].q, { 0.1, 20.0 });
            bell.finish();
        }
    }
    reader.finish();
}
} // namespace

std::optional<State> readState (const char* text, std::size_t length)
{
    auto parsed = doc::parse (text, length);
    if (! parsed.ok())
        return std::nullopt;

    State state;
    // These starting values survive conversion unchanged: "own" gives Back::own and a slope of 12
    // snaps to 12.
    std::string backWord = "own";
    std::int64_t version = 0;
    std::int64_t hornDb = 0;
    std::int64_t highSlope = 12;
    std::int64_t lowSlope = 12;
    std::vector<doc::Problem> problems;

    Reader root (parsed.table(), problems, 1, {});
    // Bounds of 1 to 1 accept exactly one version. The false passed here and for `box` marks the
    // two keys a document must have.
    root.readInteger ("cabir", version, IntBounds { 1, 1 }, false);
    root.readText ("box", state.box, false);
    root.readText ("back", backWord, true);
    root.readText ("speaker", state.speaker, true);
    root.readFlag ("wall", state.wall);
    root.readText ("cone", state.cone, true);
    root.readText ("room", state.room, true);
    root.readFlag ("horn", state.horn);
    root.readInteger ("horn_db", hornDb, IntBounds { -12, 0 }, true);
    root.readNumber ("blend", state.blend, { 0.0, 1.0 });
    root.readFlag ("align", state.align);
    root.readFlag ("invert", state.invert);

    if (const auto* micTable = subTable (root, "mic"))
    {
        Reader mic (*micTable, problems, 1, "mic");
        if (const auto* a = subTable (mic, "a"))
        {
            Reader reader (*a, problems, 1, "mic.a");
            readMic (reader, state.micA, nullptr);
        }
        if (const auto* b = subTable (mic, "b"))
        {
            Reader reader (*b, problems, 1, "mic.b");
            readMic (reader, state.micB, &state.shift);
        }
        mic.finish();
    }

    if (const auto* eqTable = subTable (root, "eq"))
    {
        Reader eq (*eqTable, problems, 1, "eq");
        readEq (eq, state.eq, highSlope, lowSlope, problems);
    }
    root.finish();

    // The empty box needs its own test, because box = "" is a well-formed text value and still
    // names no box.
    const bool failed = std::any_of (problems.begin(), problems.end(), [] (const doc::Problem& p) { return p.tolerated == 0; });
    if (failed || state.box.empty())
        return std::nullopt;

    state.back = backOf (backWord);
    state.hornDb = static_cast<double> (hornDb);
    // Snapping also runs when there is no eq table, so both slopes are then 12 whatever a fresh
    // State held.
    state.eq.highPassSlope = snapSlope (highSlope);
    state.eq.lowPassSlope = snapSlope (lowSlope);
    return state;
}
} // namespace cabir
