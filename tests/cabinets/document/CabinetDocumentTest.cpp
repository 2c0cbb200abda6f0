/*
 * Checks the way from cabinet text to a State and back. Text goes through readState, which gives a
 * complete State or nothing; a State goes through toText, which gives text or nothing; fromText
 * also checks that the body and the microphones are known and fit together. Several writer tests
 * feed their output back to the reader, so the two must agree on which fields may be left out and
 * what a missing one defaults to.
 */
#include "cabinets/document/CabinetReader.h"
#include "cabinets/document/CabinetText.h"
#include "cabinets/document/CabinetWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
using cabir::State;

std::optional<State> read (const std::string& text)
{
    return cabir::readState (text.data(), text.size());
}

// withLine replaces the first match in this text, so adding or reordering lines can move a case to
// another field. For example, "db = 0.0" passes over "horn_db = 0" only because that value has no
// fraction, and lands in [eq.bell1].
const std::string validDocument = R"(name = "TOP 12: 4x12 SELFISH GENE"
style = "Top 12"
cabir = 1
box = "4x12-closed"
back = "open"
speaker = "scoop"
wall = true
cone = "paper"
horn = false
horn_db = 0
blend = 0.500
align = true
invert = false

[mic.a]
on = true
model = "sm57"
x = 0.366
y = -0.187
distance = 0.032
angle = 0.0

[mic.b]
on = true
model = "e906"
x = -0.308
y = -0.130
distance = 0.020
angle = 0.0
shift = 0.000

[eq]
on = true
high_pass = 77
low_pass = 6795
high_pass_slope = 48
low_pass_slope = 24

[eq.bell1]
hz = 250
db = 0.0
q = 1.00
)";

// Swaps the first match of from. A pattern that isn't in the document is recorded as a failure,
// and replace then throws std::out_of_range for npos, so a stale case can't go on with unchanged
// text.
std::string withLine (const std::string& from, const std::string& to)
{
    auto text = validDocument;
    const auto at = text.find (from);
    EXPECT_NE (at, std::string::npos) << from;
    return text.replace (at, from.size(), to);
}

TEST (CabinetReader, ReadsEveryFieldOfAFullDocument)
{
    const auto s = read (validDocument);
    ASSERT_TRUE (s.has_value());
    EXPECT_EQ (s->box, "4x12-closed");
    EXPECT_EQ (s->back, static_cast<int> (cabir::Back::open));
    EXPECT_EQ (s->speaker, "scoop");
    EXPECT_TRUE (s->wall);
    EXPECT_EQ (s->cone, "paper");
    EXPECT_FALSE (s->horn);
    EXPECT_EQ (s->micA.model, "sm57");
    EXPECT_DOUBLE_EQ (s->micA.x, 0.366);
    EXPECT_DOUBLE_EQ (s->micB.y, -0.130);
    EXPECT_DOUBLE_EQ (s->micB.distance, 0.020);
    EXPECT_TRUE (s->micB.on);
    EXPECT_TRUE (s->eq.on);
    EXPECT_EQ (s->eq.highPass, 77.0);
    EXPECT_EQ (s->eq.lowPass, 6795.0);
    EXPECT_EQ (s->eq.highPassSlope, 48);
    EXPECT_EQ (s->eq.lowPassSlope, 24);
    // Bell names count from 1 and the array from 0: [eq.bell1] fills bells[0], so bells[1] still
    // has its default of 800, 0 and 1.
    EXPECT_EQ (s->eq.bells[1], (cabir::Bell { 800.0, 0.0, 1.0 }));
}

TEST (CabinetReader, OneBadFieldGivesNoStateAtAll)
{
    struct Case
    {
        const char* from;
        const char* to;
    };
    // The rows mix values out of range, wrong types, missing required keys and broken structure.
    // The type counts even where the number is equal: "cabir = 1.0" and "low_pass_slope = 24.0"
    // are refused, and horn_db refuses -6.5 though it takes -6. The angle pattern runs on into
    // "[mic.b]" because "angle = 0.0" occurs twice.
    const Case cases[] = {
        { "cabir = 1", "cabir = 2" },
        { "cabir = 1", "cabir = 1.0" },
        { "cabir = 1", "version = 1" },
        { "box = \"4x12-closed\"", "boxes = \"4x12-closed\"" },
        { "box = \"4x12-closed\"", "box = \"\"" },
        { "back = \"open\"", "back = 1" },
        { "speaker = \"scoop\"", "speaker = 3" },
        { "wall = true", "wall = \"yes\"" },
        { "horn_db = 0", "horn_db = -6.5" },
        { "horn_db = 0", "horn_db = 3" },
        { "horn_db = 0", "horn_db = -13" },
        { "blend = 0.500", "blend = 1.001" },
        { "blend = 0.500", "blend = 900719925474100" },
        { "blend = 0.500", "blend = true" },
        { "x = 0.366", "x = 1.6" },
        { "y = -0.187", "y = -1.501" },
        { "distance = 0.032", "distance = 0.0" },
        { "distance = 0.032", "distance = 2.001" },
        { "angle = 0.0\n\n[mic.b]", "angle = 90.1\n\n[mic.b]" },
        { "model = \"sm57\"", "model = false" },
        { "shift = 0.000", "shift = 2.5" },
        { "high_pass = 77", "high_pass = 2001" },
        { "low_pass = 6795", "low_pass = 24001" },
        { "high_pass_slope = 48", "high_pass_slope = 5" },
        { "low_pass_slope = 24", "low_pass_slope = 49" },
        { "low_pass_slope = 24", "low_pass_slope = 24.0" },
        { "hz = 250", "hz = 19" },
        { "db = 0.0", "db = 24.5" },
        { "q = 1.00", "q = 0.05" },
        { "[eq.bell1]\nhz = 250", "bell2 = 7\n[eq.bell1]\nhz = 250" },
        { "[mic.a]", "[[mic.a]]" },
        { "invert = false", "invert = false\nmic = 3" },
        { "invert = false", "invert = false\ninvert = true" },
        { "invert = false", "invert = false\neq = [ { on = true } ]" },
    };
    // Without this check a mistake in validDocument itself would make each EXPECT_FALSE below pass
    // for the wrong reason.
    ASSERT_TRUE (read (validDocument).has_value());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.to);
        EXPECT_FALSE (read (withLine (c.from, c.to)).has_value());
    }
}

TEST (CabinetReader, AbsentKeysKeepTheDefaultsAndUnknownKeysAreIgnored)
{
    const auto s = read ("cabir = 1\nbox = \"x\"\nname = \"ignored\"\n[extra]\nq = 1\n");
    ASSERT_TRUE (s.has_value());
    State expected;
    expected.box = "x";
    EXPECT_EQ (*s, expected);

    const auto onlyB = read ("cabir = 1\nbox = \"x\"\n[mic.b]\non = true\nshift = -1.5\n");
    ASSERT_TRUE (onlyB.has_value());
    EXPECT_EQ (onlyB->micA, State {}.micA);
    EXPECT_TRUE (onlyB->micB.on);
    EXPECT_EQ (onlyB->micB.model, "u87");
    EXPECT_EQ (onlyB->shift, -1.5);

    // shift counts only inside [mic.b], although State holds it beside the microphones and not in
    // micB. At the root or in [mic.a] it is one more unknown key, and the value stays 0.
    const auto misplacedShift = read ("cabir = 1\nbox = \"x\"\nshift = 1.0\n[mic.a]\nshift = 1.0\n");
    ASSERT_TRUE (misplacedShift.has_value());
    EXPECT_EQ (misplacedShift->shift, 0.0);

    // An hz of 5 would be refused in bell1, as 19 already is, but bell4 is not a known name, so
    // its content isn't checked.
    const auto bells = read ("cabir = 1\nbox = \"x\"\n[eq]\nbell2 = { hz = 1000 }\nbell4 = { hz = 5 }\n");
    ASSERT_TRUE (bells.has_value());
    cabir::Eq eq;
    eq.bells[1].hz = 1000.0;
    EXPECT_EQ (bells->eq, eq);
}

// An unknown word isn't an error but falls back to -1, the same value as "own", and case matters.
// A value that isn't a string, such as back = 1, does refuse the document.
TEST (CabinetReader, BackWordsMapAndOnlyKnownWordsCount)
{
    const std::pair<const char*, int> cases[] = {
        { "closed", 0 }, { "ported", 1 }, { "open", 2 }, { "half", 3 }, { "own", -1 }, { "Closed", -1 }, { "sideways", -1 },
    };
    for (const auto& [word, back] : cases)
    {
        SCOPED_TRACE (word);
        const auto s = read (std::string ("cabir = 1\nbox = \"x\"\nback = \"") + word + "\"\n");
        ASSERT_TRUE (s.has_value());
        EXPECT_EQ (s->back, back);
    }
}

TEST (CabinetReader, NumbersConvertAndSlopesSnap)
{
    // Slopes move to the nearest of 6, 12, 24 and 48, and a tie goes up: 20 is past the midpoint
    // 18 and gives 24, while 9 lies exactly between 6 and 12 and gives 12. In the second text 8
    // drops to 6, and 36, midway between 24 and 48, gives 48.
    const auto s = read ("cabir = 1\nbox = \"x\"\nhorn_db = -6\nblend = 1\n[eq]\nhigh_pass_slope = 20\nlow_pass_slope = 9\n");
    ASSERT_TRUE (s.has_value());
    EXPECT_EQ (s->hornDb, -6.0);
    EXPECT_EQ (s->blend, 1.0);
    EXPECT_EQ (s->eq.highPassSlope, 24);
    EXPECT_EQ (s->eq.lowPassSlope, 12);

    const auto t = read ("cabir = 1\nbox = \"x\"\nblend = -0.0\n[eq]\nhigh_pass_slope = 8\nlow_pass_slope = 36\n");
    ASSERT_TRUE (t.has_value());
    EXPECT_EQ (t->blend, 0.0);
    // -0.0 == 0.0 holds, so the comparison above can't see the sign; signbit shows that the reader
    // keeps it.
    EXPECT_TRUE (std::signbit (t->blend));
    EXPECT_EQ (t->eq.highPassSlope, 6);
    EXPECT_EQ (t->eq.lowPassSlope, 48);
}

TEST (CabinetWriter, WritesTheDefaultStateInThePresetLayout)
{
    State s;
    s.box = "1x15-classic";
    const auto text = cabir::toText (s);
    ASSERT_TRUE (text.has_value());
    EXPECT_EQ (*text, "cabir = 1\nbox = \"1x15-classic\"\nback = \"own\"\nhorn = true\nhorn_db = 0\nblend = 0.500\n"
                      "align = true\ninvert = false\n\n"
                      "[mic.a]\non = true\nx = -0.300\ny = 0.000\ndistance = 0.050\nangle = 0.0\n\n"
                      "[mic.b]\non = false\nmodel = \"u87\"\nx = 0.400\ny = 0.000\ndistance = 0.250\nangle = 0.0\nshift = 0.000\n");
    EXPECT_EQ (read (*text), s);
}

// Rounding halves to even would give 2 for 2.5 and 12.2 for 12.25, where the writer gives 3 and
// 12.3. The -0.04 rounds to zero but keeps its minus sign, as -0.0.
TEST (CabinetWriter, RoundsHalvesAwayFromZero)
{
    State s;
    s.box = "b";
    s.hornDb = -6.5;
    s.micA.x = 0.0005;
    s.micA.angle = 12.25;
    s.eq.highPass = 2.5;
    s.eq.bells[0].q = 0.125;
    s.eq.bells[1].db = -0.04;
    const auto text = cabir::toText (s);
    ASSERT_TRUE (text.has_value());
    // The leading newline pins the whole key: without it "x = " could match inside "box = " and
    // "db = " inside "horn_db = ".
    for (const char* line : { "\nhorn_db = -7\n", "\nx = 0.001\n", "\nangle = 12.3\n", "\nhigh_pass = 3\n", "\nq = 0.13\n", "\ndb = -0.0\n" })
        EXPECT_NE (text->find (line), std::string::npos) << line;
}

// An empty model is left out of the text, so it comes back as the default u87 and not as empty. A
// back index out of range is written as the nearest word: 7 becomes "half", which reads as 3, and
// -5 becomes "own", which reads as -1.
TEST (CabinetWriter, OmittedAndOutOfRangeFieldsReadBackAsDefaults)
{
    State s;
    s.box = "b";
    s.micB.model.clear();
    s.back = 7;
    auto text = cabir::toText (s);
    ASSERT_TRUE (text.has_value());
    EXPECT_EQ (text->find ("[eq]"), std::string::npos);
    auto back = read (*text);
    ASSERT_TRUE (back.has_value());
    EXPECT_EQ (back->micB.model, "u87");
    EXPECT_EQ (back->back, 3);

    s.back = -5;
    EXPECT_EQ (read (cabir::toText (s).value())->back, -1);
}

TEST (CabinetWriter, AnyEqualiserChangeWritesTheWholeEqualiser)
{
    State s;
    s.box = "b";
    s.eq.bells[2].q = 1.5;
    const auto text = cabir::toText (s).value();
    for (const char* part : { "[eq]\non = false\nhigh_pass = 0\nlow_pass = 0\nhigh_pass_slope = 12\nlow_pass_slope = 12\n",
                              "[eq.bell1]\nhz = 250\ndb = 0.0\nq = 1.00\n", "[eq.bell2]\nhz = 800\n", "[eq.bell3]\nhz = 3500\ndb = 0.0\nq = 1.50\n" })
        EXPECT_NE (text.find (part), std::string::npos) << part;
    EXPECT_EQ (read (text)->eq, s.eq);
}

TEST (CabinetWriter, AnEmptyBoxIsWrittenButDoesNotReadBack)
{
    const auto text = cabir::toText (State {});
    ASSERT_TRUE (text.has_value());
    EXPECT_NE (text->find ("box = \"\"\n"), std::string::npos);
    EXPECT_FALSE (read (*text).has_value());
}

TEST (CabinetWriter, AStateThatCannotBeWrittenGivesNoTextInsteadOfAnEmptyOne)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each fault works on a fresh State whose box is set, so the fault alone explains a missing
    // text. Besides NaN and infinity, finite values as large as 1e20 are refused.
    const std::function<void (State&)> faults[] = {
        [=] (State& s) { s.micA.x = nan; },
        [] (State& s) { s.micB.distance = 1e20; },
        [=] (State& s) { s.blend = -inf; },
        [=] (State& s) { s.hornDb = nan; },
        [] (State& s) { s.eq.lowPass = 1e300; },
        [=] (State& s) { s.eq.bells[2].hz = inf; },
    };
    for (const auto& fault : faults)
    {
        State s;
        s.box = "4x12-closed";
        fault (s);
        EXPECT_FALSE (cabir::toText (s).has_value());
    }
}

TEST (CabinetText, BodyAndMicrophonesMustBelongToOneKind)
{
    // An empty micB leaves the [mic.b] section out, so the default model stands. Otherwise the
    // section has on = false, which shows that a microphone that is switched off must still fit
    // the body: d112 spoils the 4x12-closed document.
    auto doc = [] (const std::string& box, const std::string& micA, const std::string& micB) {
        std::string text = "cabir = 1\nbox = \"" + box + "\"\n[mic.a]\nmodel = \"" + micA + "\"\n";
        if (! micB.empty())
            text += "[mic.b]\non = false\nmodel = \"" + micB + "\"\n";
        return text;
    };
    EXPECT_TRUE (cabir::fromText (doc ("4x12-closed", "e906", "")).has_value());
    EXPECT_FALSE (cabir::fromText (doc ("1x15-classic", "e906", "")).has_value());
    EXPECT_TRUE (cabir::fromText (doc ("1x15-classic", "d112", "u47")).has_value());
    EXPECT_FALSE (cabir::fromText (doc ("4x12-closed", "SM57", "")).has_value());
    EXPECT_FALSE (cabir::fromText (doc ("4x12-closed", "sm57", "d112")).has_value());
    EXPECT_TRUE (cabir::fromText (doc ("4x12-closed", "", "")).has_value());
    EXPECT_FALSE (cabir::fromText (doc ("4x12-Closed", "", "")).has_value());
    EXPECT_FALSE (cabir::fromText (doc ("5x12-closed", "", "")).has_value());
    EXPECT_FALSE (cabir::fromText ("cabir = 1\n").has_value());

    const auto s = cabir::fromText (doc ("2x10-open", "ribbon", ""));
    ASSERT_TRUE (s.has_value());
    EXPECT_EQ (s->micB.model, "u87");
}
} // namespace
