/*
 * Checks how the text of a rig document becomes a rig made of stages, and which mistakes the
 * reader repairs, which cost one item and which make it refuse the whole document. readRig returns
 * the rig and reports through its ok argument, so a check needs both: a repaired document still
 * has ok true, while a refused one has ok false and no stages. Small helpers wrap JSON pieces into
 * a complete document, and several tests run tables of such pieces through them. The last test
 * covers effectiveTones, which lays override tones over those of a stage.
 */
#include "capture/devices/RigReader.h"

#include <gtest/gtest.h>

#include <string>

using namespace meridian::device;

namespace
{
// Supplies just the members a document needs to be accepted, plus an id. There is no package name,
// so tests that use this wrapper see an empty capture title unless the stage names a gear model.
std::string documentWith (const std::string& stage)
{
    return R"({"format": "meridianrig", "rig_id": "r1", "chain": [)" + stage + "]}";
}

// The text must hold at least one member: the kind is followed by a comma, and an empty argument
// would leave invalid JSON.
std::string namStageWith (const std::string& members)
{
    return documentWith (R"({"kind": "nam", )" + members + "}");
}

// Uses EXPECT because the ASSERT macros return without a value and can't be used in a function
// that returns a Stage. A failure is therefore recorded and the function carries on.
Stage onlyStage (const std::string& document)
{
    bool ok = false;
    const auto rig = readRig (document, ok);
    EXPECT_TRUE (ok) << document;
    EXPECT_EQ (rig.stages.size(), 1u) << document;
    // Calling front on an empty vector is undefined behaviour, so a failed read yields a default
    // Stage and the caller's checks fail in the normal way.
    return rig.stages.empty() ? Stage {} : rig.stages.front();
}

// One document that fills nearly all fields and mixes in entries of the wrong type, such as a
// number among the labels or a string among the dry gains. Those entries must disappear without
// harming their neighbours. The values are tied together: changing a reference, a point count or a
// section frequency can make the reader drop a tone or refuse the whole text.
const char* fullDocument = R"({
  "format": "meridianrig", "schema": 5, "rig_id": "plexi-1", "family_id": "plexi", "name": "Plexi",
  "modeled_by": "Ann", "picture": "plexi.webp", "url": "https://example.com/plexi", "unknown": [1, 2],
  "chain": [
    {"kind": "nam", "slot": "amp", "tone_type": "crunch", "voicing": "bright", "circuit": "JMP",
     "input_db": -3.5, "output_db": 2,
     "gear": {"make": "Marsh", "model": "1959", "type": "head", "year": 1969, "serial_number": "S1",
              "designed_in": "UK", "made_in": "UK", "url": "https://example.com/gear"},
     "high_pass": {"hz": 80, "db_per_oct": 12, "placement": "pre"},
     "low_pass": {"hz": 9000.5, "db_per_oct": 24},
     "controls": [{"name": "gain", "role": "gain", "values": [1, 2.5, "3", true, null, [1], {"a": 1}],
                   "labels": ["low", 5, "high"], "sweep": 10},
                  {"name": "channel", "role": "channel", "values": ["a", "b"]}],
     "files": [{"file": "g1.nam", "settings": {"gain": 1, "channel": "a", "eq": {"b": 1}},
                "input_db": 1.5, "output_db": -2, "lag_samples": -48000, "input_lag_samples": 48000,
                "polarity": -1, "epochs": 0, "esr": 0.01,
                "clean_match": {"lag_samples": 12, "polarity": -1, "allpass_hz": [150, 900]}}],
     "tone": [{"name": "bright", "reference": "off", "default": "on", "placement": "pre",
               "operating_point": {"gain": 5, "mode": "hot"},
               "trusted": {"lo_hz": 40, "hi_hz": 12000, "span_db": 18, "lo_index": 1, "hi_index": 7, "levels": 3},
               "grid": {"f_lo": 30, "f_hi": 15000, "points": 2},
               "positions": [{"value": "off", "label": "Off", "db": [0, 0], "level_db": -1},
                             {"value": "on", "label": "On", "db": [0, 3]}]},
              {"name": "mid", "reference": "flat",
               "positions": [{"value": "flat", "sections": [{"type": "bell", "hz": 700, "q": 1, "gain_db": 0}]},
                             {"value": "tilt", "sections": [{"type": "tilt", "hz": 700, "q": 0.7, "gain_db": 3, "pivot": 4}]}]},
              {"name": "treble", "sweep": 10, "reference": " 5 ",
               "sections": [{"type": "high_shelf", "hz": 3000, "q": 0.7, "range_db": [-12, 12],
                             "hz_at": [2000, 3000], "q_at": [0.5, 0.9]},
                            {"type": "tilt", "hz": 3000, "q": 0.5, "range_db": [-3, 3], "pivot": 1.5, "hz_by": "freq"}]},
              {"name": "freq", "reference": "a",
               "positions": [{"value": "a", "hz": 3000}, {"value": "b", "hz": 5000}]}],
     "blend": [{"name": "mix", "sweep": 1, "reference": "0.5", "dry_end": "0", "default": "0.3", "law": "equal_power",
                "gains_measured": true, "polarity": -3, "operating_point": {"gain": "7"},
                "trusted": {"levels": 2}, "grid": {"points": 4}, "dry_level_db": -6, "dry": [1, "x", 2],
                "positions": [{"value": "0", "label": "Dry", "norm": 0}, {"value": "1", "norm": 1, "dry_db": -90, "wet_db": -1}]}]},
    {"kind": "ir", "files": ["cab.wav", 3, "room.wav"], "model": "ignored"},
    {"kind": "eq", "model": "ts", "tone_only": true, "show_curve": false,
     "defaults": {"gain": 5, "mode": "hot", "list": [1], "level": 0.5}, "hidden": ["mode", 1], "files": ["x"]},
    {"kind": "fx", "slot": "pedal", "files": ["x"], "model": "y"},
    7, "text"
  ]})";
} // namespace

TEST (RigReader, ReadsEveryFieldOfAFullDocument)
{
    bool ok = false;
    const auto rig = readRig (fullDocument, ok);
    ASSERT_TRUE (ok);
    EXPECT_EQ (rig.rigId, "plexi-1");
    EXPECT_EQ (rig.familyId, "plexi");
    EXPECT_EQ (rig.name, "Plexi");
    EXPECT_EQ (rig.modeledBy, "Ann");
    EXPECT_EQ (rig.picture, "plexi.webp");
    EXPECT_EQ (rig.url, "https://example.com/plexi");
    // The chain holds six entries, but 7 and "text" are not objects and are left out, so four
    // stages remain.
    ASSERT_EQ (rig.stages.size(), 4u);

    const auto& nam = rig.stages[0];
    EXPECT_EQ (nam.kind, stageNam);
    EXPECT_EQ (nam.kindText, "nam");
    EXPECT_EQ (nam.slot, "amp");
    EXPECT_EQ (nam.make, "Marsh");
    EXPECT_EQ (nam.model, "1959");
    EXPECT_EQ (nam.type, "head");
    EXPECT_EQ (nam.year, 1969);
    EXPECT_EQ (nam.serialNumber, "S1");
    EXPECT_EQ (nam.designedIn, "UK");
    EXPECT_EQ (nam.madeIn, "UK");
    EXPECT_EQ (nam.gearUrl, "https://example.com/gear");
    EXPECT_EQ (nam.toneType, "crunch");
    EXPECT_EQ (nam.voicing, "bright");
    EXPECT_EQ (nam.circuit, "JMP");
    EXPECT_DOUBLE_EQ (nam.inputDb, -3.5);
    EXPECT_DOUBLE_EQ (nam.outputDb, 2.0);
    EXPECT_DOUBLE_EQ (nam.highPass.hz, 80.0);
    EXPECT_EQ (nam.highPass.dbPerOct, 12);
    EXPECT_EQ (nam.highPass.placement, "pre");
    EXPECT_DOUBLE_EQ (nam.lowPass.hz, 9000.5);
    // The low pass gives no placement, so it takes the default "post", while the high pass above
    // keeps its written "pre".
    EXPECT_EQ (nam.lowPass.placement, "post");
    // The files of a nam stage go to captures.files. The plain name list is filled for ir stages,
    // so it must stay empty here.
    EXPECT_TRUE (nam.irFiles.empty());
    EXPECT_TRUE (nam.eqModel.empty());

    const auto& captures = nam.captures;
    // The title comes from the gear model, not from the package name "Plexi", which serves as a
    // fallback when the model is empty.
    EXPECT_EQ (captures.title, "1959");
    EXPECT_EQ (captures.rigId, "plexi-1");
    EXPECT_EQ (captures.slot, "amp");
    ASSERT_EQ (captures.controls.size(), 2u);
    EXPECT_EQ (captures.controls[0].role, roleGain);
    // Scalars become text, including true and null, while the nested list and object are dropped,
    // so seven written entries give five values.
    EXPECT_EQ (captures.controls[0].values, (std::vector<std::string> { "1", "2.5", "3", "true", "null" }));
    // Labels must already be strings. The 5 is dropped and not converted, which moves "high" from
    // index 2 to index 1.
    EXPECT_EQ (captures.controls[0].labels, (std::vector<std::string> { "low", "high" }));
    EXPECT_EQ (captures.controls[0].sweep, 10);
    EXPECT_EQ (captures.controls[1].role, roleChannel);
    ASSERT_EQ (captures.files.size(), 1u);
    const auto& file = captures.files[0];
    EXPECT_EQ (file.file, "g1.nam");
    // The number 1 is stored as the text "1", and the nested "eq" object is left out.
    EXPECT_EQ (file.settings, (TextMap { { "channel", "a" }, { "gain", "1" } }));
    EXPECT_DOUBLE_EQ (file.inputDb, 1.5);
    EXPECT_DOUBLE_EQ (file.outputDb, -2.0);
    // Both lags sit exactly on the ends of the accepted range, -48000 to 48000. The range test
    // further down shows that one step further is refused.
    EXPECT_EQ (file.lagSamples, -48000);
    EXPECT_EQ (file.inputLagSamples, 48000);
    EXPECT_EQ (file.polarity, -1);
    EXPECT_EQ (file.epochs, 0);
    EXPECT_EQ (file.esr, 0.01);
    ASSERT_TRUE (file.cleanMatch.has_value());
    EXPECT_EQ (file.cleanMatch->lagSamples, 12);
    EXPECT_EQ (file.cleanMatch->polarity, -1);
    EXPECT_EQ (file.cleanMatch->allpassHz, (std::vector<double> { 150.0, 900.0 }));

    ASSERT_EQ (nam.tones.size(), 4u);
    const auto& bright = nam.tones[0];
    EXPECT_EQ (bright.name, "bright");
    EXPECT_EQ (bright.placement, "pre");
    EXPECT_EQ (bright.reference, "off");
    // The default is kept because "on" is the value of one of the positions; a default that
    // matches none is cleared.
    EXPECT_EQ (bright.defaultValue, "on");
    EXPECT_EQ (bright.operatingPoint, (TextMap { { "gain", "5" }, { "mode", "hot" } }));
    EXPECT_DOUBLE_EQ (bright.trusted.loHz, 40.0);
    EXPECT_DOUBLE_EQ (bright.trusted.hiHz, 12000.0);
    EXPECT_DOUBLE_EQ (bright.trusted.spanDb, 18.0);
    EXPECT_EQ (bright.trusted.loIndex, 1);
    EXPECT_EQ (bright.trusted.hiIndex, 7);
    EXPECT_EQ (bright.trusted.levels, 3);
    EXPECT_DOUBLE_EQ (bright.grid.fLo, 30.0);
    EXPECT_DOUBLE_EQ (bright.grid.fHi, 15000.0);
    // The point count has to agree with the length of the db lists. Here both are 2, otherwise the
    // tone would be dropped.
    EXPECT_EQ (bright.grid.points, 2);
    ASSERT_EQ (bright.positions.size(), 2u);
    EXPECT_EQ (bright.positions[0].label, "Off");
    EXPECT_DOUBLE_EQ (bright.positions[0].levelDb, -1.0);
    EXPECT_EQ (bright.positions[1].db, (std::vector<double> { 0.0, 3.0 }));

    const auto& mid = nam.tones[1];
    ASSERT_EQ (mid.positions.size(), 2u);
    ASSERT_EQ (mid.positions[1].bands.size(), 1u);
    EXPECT_EQ (mid.positions[1].bands[0].shape, shapeTilt);
    EXPECT_DOUBLE_EQ (mid.positions[1].bands[0].pivot, 1.0); // clamped
    // The bell band gives no pivot and so gets 0.5, whereas the tilt band wrote 4 and was limited
    // to 1.0.
    EXPECT_DOUBLE_EQ (mid.positions[0].bands[0].pivot, 0.5);

    const auto& treble = nam.tones[2];
    ASSERT_EQ (treble.sections.size(), 2u);
    const auto& shelf = treble.sections[0];
    EXPECT_EQ (shelf.shape, shapeHighShelf);
    EXPECT_EQ (shelf.rangeDb, (std::array<double, 2> { -12.0, 12.0 }));
    EXPECT_EQ (shelf.hzAt, (std::array<double, 2> { 2000.0, 0.0 })); // the entry equal to hz is stored as 0
    // The section has q 0.7, which equals neither entry, so both numbers are stored as written.
    EXPECT_EQ (shelf.qAt, (std::array<double, 2> { 0.5, 0.9 }));
    EXPECT_TRUE (shelf.hzBy.empty());
    EXPECT_DOUBLE_EQ (treble.sections[1].pivot, 1.5); // sections keep the pivot as written
    // The link survives because a tone called "freq" is stored and its reference position "a" has
    // 3000 Hz, the same as the hz of this section.
    EXPECT_EQ (treble.sections[1].hzBy, "freq");

    const auto& freq = nam.tones[3];
    EXPECT_EQ (freq.name, "freq");
    EXPECT_DOUBLE_EQ (freq.positions[1].hz, 5000.0);

    ASSERT_EQ (nam.blends.size(), 1u);
    const auto& mix = nam.blends[0];
    EXPECT_EQ (mix.sweep, 1);
    EXPECT_EQ (mix.reference, "0.5");
    EXPECT_EQ (mix.dryEnd, "0");
    EXPECT_EQ (mix.defaultValue, "0.3");
    EXPECT_EQ (mix.law, "equal_power");
    EXPECT_TRUE (mix.gainsMeasured);
    // Just the sign of the written -3 is used, so polarity becomes -1.
    EXPECT_EQ (mix.polarity, -1);
    EXPECT_EQ (mix.operatingPoint, (TextMap { { "gain", "7" } }));
    EXPECT_EQ (mix.trusted.levels, 2);
    EXPECT_EQ (mix.grid.points, 4);
    EXPECT_DOUBLE_EQ (mix.dryLevelDb, -6.0);
    // The text "x" is left out and the numbers around it close up.
    EXPECT_EQ (mix.dry, (std::vector<double> { 1.0, 2.0 }));
    ASSERT_EQ (mix.positions.size(), 2u);
    EXPECT_EQ (mix.positions[0].label, "Dry");
    // Position "0" has a norm but no levels, so the dry level falls back to -120 dB and the wet
    // level to 0 dB. Position "1" wrote both levels and keeps its -90.
    EXPECT_DOUBLE_EQ (mix.positions[0].dryDb, -120.0);
    EXPECT_DOUBLE_EQ (mix.positions[0].wetDb, 0.0);
    EXPECT_DOUBLE_EQ (mix.positions[1].norm, 1.0);
    EXPECT_DOUBLE_EQ (mix.positions[1].dryDb, -90.0);

    const auto& ir = rig.stages[1];
    EXPECT_EQ (ir.kind, stageIr);
    EXPECT_EQ (ir.irFiles, (std::vector<std::string> { "cab.wav", "room.wav" }));
    // The ir stage in the document does have a "model" member, but that member is read for eq
    // stages.
    EXPECT_TRUE (ir.eqModel.empty());

    const auto& eq = rig.stages[2];
    EXPECT_EQ (eq.kind, stageEq);
    EXPECT_EQ (eq.eqModel, "ts");
    EXPECT_TRUE (eq.toneOnly);
    EXPECT_FALSE (eq.showCurve);
    // A nested list can't become a single text value, so "list" is missing here while the numbers
    // and the string are kept.
    EXPECT_EQ (eq.defaults, (TextMap { { "gain", "5" }, { "level", "0.5" }, { "mode", "hot" } }));
    EXPECT_EQ (eq.hidden, (std::vector<std::string> { "mode" }));
    EXPECT_TRUE (eq.irFiles.empty());

    const auto& other = rig.stages[3];
    // An unknown kind is not an error. The stage stays in the chain with its original kind text
    // and slot, but its files and model are not read.
    EXPECT_EQ (other.kind, stageOther);
    EXPECT_EQ (other.kindText, "fx");
    EXPECT_EQ (other.slot, "pedal");
    EXPECT_TRUE (other.irFiles.empty());
    EXPECT_TRUE (other.eqModel.empty());
}

TEST (RigReader, DefaultStageAndMissingMembersTakeTheirDefaults)
{
    // A plain Stage shows the defaults that a repaired or missing member must end up with. The
    // curve is shown unless the document says otherwise.
    const Stage defaults;
    EXPECT_EQ (defaults.kind, stageOther);
    EXPECT_TRUE (defaults.showCurve);
    EXPECT_FALSE (defaults.toneOnly);
    EXPECT_EQ (defaults.highPass.placement, "post");
    EXPECT_EQ (defaults.lowPass.hz, 0.0);

    const auto stage = onlyStage (documentWith (R"({"kind": "nam"})"));
    EXPECT_EQ (stage.captures.title, ""); // no gear model and no rig name
    EXPECT_EQ (stage.highPass.dbPerOct, 0);
    EXPECT_TRUE (stage.tones.empty());

    bool ok = false;
    const auto rig = readRig (R"({"format": "meridianrig", "name": "Box", "chain": [{"kind": "nam"}]})", ok);
    ASSERT_TRUE (ok);
    EXPECT_EQ (rig.stages[0].captures.title, "Box"); // package name when the gear model is empty
}

// A refused document must give ok false and an accepted one ok true. The accepted rows have empty
// chains, so stages must be empty in both cases.
TEST (RigReader, TopLevelChecksRejectOrAccept)
{
    struct Case
    {
        const char* text;
        bool ok;
    };
    // The schema may be missing or a whole number from 1 to 5. 2.0 and "1" fail because of their
    // type. 4294967297 is 2^32 + 1, which would turn into a valid 1 if it were cut to 32 bits
    // before the range check. Format must match exactly, with no change of case and no extra
    // space, and comments or trailing text make the JSON invalid.
    const Case cases[] = {
        { R"({"format": "meridianrig", "chain": []})", true },
        { R"({"format": "meridianrig", "schema": 5, "chain": []})", true },
        { R"({"format": "meridianrig", "schema": 1, "chain": []})", true },
        { R"({"format": "meridianrig", "schema": 6, "chain": []})", false },
        { R"({"format": "meridianrig", "schema": 0, "chain": []})", false },
        { R"({"format": "meridianrig", "schema": 2.0, "chain": []})", false },
        { R"({"format": "meridianrig", "schema": "1", "chain": []})", false },
        { R"({"format": "meridianrig", "schema": 4294967297, "chain": []})", false },
        { R"({"format": "MERIDIANRIG", "chain": []})", false },
        { R"({"format": "meridianrig ", "chain": []})", false },
        { R"({"chain": []})", false },
        { R"([{"format": "meridianrig", "chain": []}])", false },
        { R"({"format": "meridianrig", "chain": []} x)", false },
        { R"({"format": "meridianrig", /* note */ "chain": []})", false },
        { R"({"format": "meridianrig", "chain": [})", false },
        { "", false },
        { R"({"format": "meridianrig", "format": "other", "chain": []})", false }, // the last value counts
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // Starts with the opposite of the expected result, so a reader that forgets to write ok
        // fails the check.
        bool ok = ! c.ok;
        const auto rig = readRig (c.text, ok);
        EXPECT_EQ (ok, c.ok);
        EXPECT_TRUE (rig.stages.empty());
    }
}

// The chain is an object where a list is needed. Identity fields are still filled in, so a caller
// can name the package that failed; ok, not an empty name, is the sign of failure.
TEST (RigReader, MissingChainKeepsIdentityButFails)
{
    bool ok = true;
    const auto rig = readRig (R"({"format": "meridianrig", "rig_id": "x", "name": "N", "chain": {"kind": "nam"}})", ok);
    EXPECT_FALSE (ok);
    EXPECT_EQ (rig.rigId, "x");
    EXPECT_EQ (rig.name, "N");
    EXPECT_TRUE (rig.stages.empty());
}

// A wrong member inside a stage must not cost the stage or the document. onlyStage checks that ok
// stays true, and the lambda of the row then checks which defaults were used.
TEST (RigReader, MalformedStageMembersAreRepairedToDefaults)
{
    struct Case
    {
        const char* stage;
        std::function<void (const Stage&)> check;
    };
    const Case cases[] = {
        { R"({"kind": "NAM", "files": ["a"], "tone": [1]})", [] (const Stage& s) {
              // Kinds are compared with case, so "NAM" is an unknown kind. Its text is kept for
              // display or diagnosis, but its files are not read.
              EXPECT_EQ (s.kind, stageOther);
              EXPECT_EQ (s.kindText, "NAM");
              EXPECT_TRUE (s.captures.files.empty());
          } },
        { R"({"high_pass": {"hz": 80, "db_per_oct": 12.0}})", [] (const Stage& s) { EXPECT_EQ (s.highPass.hz, 0.0); } },
        { R"({"high_pass": {"hz": 80, "db_per_oct": 12}})", [] (const Stage& s) {
              // The row above differs just in writing 12.0. The slope must be a whole number in
              // the JSON, and a wrong slope discards the frequency as well.
              EXPECT_EQ (s.highPass.hz, 80.0);
              EXPECT_EQ (s.highPass.dbPerOct, 12);
              EXPECT_EQ (s.highPass.placement, "post");
          } },
        { R"({"low_pass": {"hz": -5, "db_per_oct": 12, "placement": "pre"}})", [] (const Stage& s) {
              // A filter is taken whole or not at all: the negative frequency also throws away the
              // valid "pre", so placement is back at "post".
              EXPECT_EQ (s.lowPass.hz, 0.0);
              EXPECT_EQ (s.lowPass.placement, "post");
          } },
        { R"({"low_pass": {"hz": "8000", "db_per_oct": 12}})", [] (const Stage& s) { EXPECT_EQ (s.lowPass.hz, 0.0); } },
        { R"({"low_pass": {"hz": 8000, "db_per_oct": 0}})", [] (const Stage& s) { EXPECT_EQ (s.lowPass.hz, 0.0); } },
        { R"({"low_pass": [8000, 12]})", [] (const Stage& s) { EXPECT_EQ (s.lowPass.dbPerOct, 0); } },
        { R"({"input_db": "3", "output_db": true})", [] (const Stage& s) {
              // Levels must be JSON numbers. Neither the text "3" nor true is converted, so both
              // stay at 0 dB.
              EXPECT_EQ (s.inputDb, 0.0);
              EXPECT_EQ (s.outputDb, 0.0);
          } },
        { R"({"kind": "eq", "show_curve": 0, "tone_only": "yes", "hidden": "a"})", [] (const Stage& s) {
              // Flags must be real booleans. 0 does not switch the curve off and "yes" does not
              // switch tone_only on, so each flag keeps its own default.
              EXPECT_TRUE (s.showCurve);
              EXPECT_FALSE (s.toneOnly);
              EXPECT_TRUE (s.hidden.empty());
          } },
        { R"({"gear": "Marsh", "slot": 1})", [] (const Stage& s) {
              EXPECT_TRUE (s.make.empty());
              EXPECT_TRUE (s.slot.empty());
          } },
        { R"({"gear": {"year": 1969.5, "url": "http://x.com"}})", [] (const Stage& s) {
              // A fractional year is not rounded but becomes 0, and the gear link follows the same
              // https rule as the package link.
              EXPECT_EQ (s.year, 0);
              EXPECT_TRUE (s.gearUrl.empty());
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stage);
        c.check (onlyStage (documentWith (c.stage)));
    }
}

TEST (RigReader, UrlIsKeptOnlyWithHttpsPrefix)
{
    const std::pair<const char*, const char*> cases[] = {
        { "https://", "https://" }, { "http://x.com", "" }, { "https:/", "" }, { "ftp://x", "" }, { "HTTPS://x", "" },
    };
    for (const auto& [url, kept] : cases)
    {
        bool ok = false;
        const auto rig = readRig (std::string (R"({"format": "meridianrig", "chain": [], "url": ")") + url + "\"}", ok);
        EXPECT_TRUE (ok);
        EXPECT_EQ (rig.url, kept) << url;
    }
}

// Bad numbers of a capture file are discarded one by one, but clean_match is taken whole or not at
// all.
TEST (RigReader, CaptureFileRangesAndCleanMatches)
{
    struct Case
    {
        const char* file;
        std::function<void (const CaptureFile&)> check;
    };
    // Rows sit on both sides of the limits. 4294967301 is 2^32 + 5, which would pass as a lag of 5
    // if it were cut to 32 bits first, and 2147483648 is one more than an int can hold. For epochs
    // and lags, 12.0 and 3.0 are not whole numbers in JSON terms.
    const Case cases[] = {
        { R"("lag_samples": -48001, "input_lag_samples": 48001)", [] (const CaptureFile& f) {
              EXPECT_FALSE (f.lagSamples);
              EXPECT_FALSE (f.inputLagSamples);
          } },
        { R"("lag_samples": 12.0)", [] (const CaptureFile& f) { EXPECT_FALSE (f.lagSamples); } },
        { R"("lag_samples": 4294967301)", [] (const CaptureFile& f) { EXPECT_FALSE (f.lagSamples); } },
        { R"("polarity": 0)", [] (const CaptureFile& f) { EXPECT_FALSE (f.polarity); } },
        { R"("polarity": 2)", [] (const CaptureFile& f) { EXPECT_FALSE (f.polarity); } },
        { R"("polarity": 1)", [] (const CaptureFile& f) { EXPECT_EQ (f.polarity, 1); } },
        { R"("epochs": -1)", [] (const CaptureFile& f) { EXPECT_FALSE (f.epochs); } },
        { R"("epochs": 3.0)", [] (const CaptureFile& f) { EXPECT_FALSE (f.epochs); } },
        { R"("epochs": 2147483648)", [] (const CaptureFile& f) { EXPECT_FALSE (f.epochs); } },
        { R"("epochs": 2147483647)", [] (const CaptureFile& f) { EXPECT_EQ (f.epochs, 2147483647); } },
        { R"("esr": -0.1)", [] (const CaptureFile& f) { EXPECT_FALSE (f.esr); } },
        { R"("esr": 0)", [] (const CaptureFile& f) { EXPECT_EQ (f.esr, 0.0); } },
        { R"("input_db": "2", "settings": [1])", [] (const CaptureFile& f) {
              EXPECT_EQ (f.inputDb, 0.0);
              EXPECT_TRUE (f.settings.empty());
          } },
        { R"("clean_match": {"lag_samples": 12, "polarity": 1})", [] (const CaptureFile& f) {
              // The allpass list may be missing, but lag and polarity may not. The lag must lie
              // from 0 to 48000 here, so -3 fails although a file's own lag may be negative.
              ASSERT_TRUE (f.cleanMatch);
              EXPECT_TRUE (f.cleanMatch->allpassHz.empty());
          } },
        { R"("clean_match": {"lag_samples": 12, "polarity": -1, "allpass_hz": [150, 0.5]})", [] (const CaptureFile& f) { EXPECT_FALSE (f.cleanMatch); } },
        { R"("clean_match": {"lag_samples": -3, "polarity": -1})", [] (const CaptureFile& f) { EXPECT_FALSE (f.cleanMatch); } },
        { R"("clean_match": {"lag_samples": 48001, "polarity": -1})", [] (const CaptureFile& f) { EXPECT_FALSE (f.cleanMatch); } },
        { R"("clean_match": {"lag_samples": 5, "polarity": 0})", [] (const CaptureFile& f) { EXPECT_FALSE (f.cleanMatch); } },
        { R"("clean_match": {"lag_samples": 5})", [] (const CaptureFile& f) { EXPECT_FALSE (f.cleanMatch); } },
        { R"("clean_match": {"lag_samples": 5, "polarity": 1, "allpass_hz": [1, 2, 3]})", [] (const CaptureFile& f) { EXPECT_FALSE (f.cleanMatch); } },
        { R"("clean_match": {"lag_samples": 5, "polarity": 1, "allpass_hz": 100})", [] (const CaptureFile& f) { EXPECT_FALSE (f.cleanMatch); } },
        { R"("clean_match": {"lag_samples": 5, "polarity": 1, "allpass_hz": ["100"]})", [] (const CaptureFile& f) { EXPECT_FALSE (f.cleanMatch); } },
        { R"("clean_match": {"lag_samples": 5, "polarity": 1, "allpass_hz": [1]})", [] (const CaptureFile& f) {
              // One or two allpass frequencies are accepted, and 1 Hz is the lowest value shown to
              // pass: 0.5 fails, as do three entries, a bare number and text.
              ASSERT_TRUE (f.cleanMatch);
              EXPECT_EQ (f.cleanMatch->allpassHz, std::vector<double> { 1.0 });
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        const auto stage = onlyStage (namStageWith (std::string (R"("files": [{"file": "a.nam", )") + c.file + "}]"));
        // A bad member never removes the file entry itself, because the row always supplies a
        // valid file name.
        ASSERT_EQ (stage.captures.files.size(), 1u);
        c.check (stage.captures.files[0]);
    }
}

TEST (RigReader, ControlsAndFilesWithoutNamesOrValuesAreDropped)
{
    const auto stage = onlyStage (namStageWith (R"("controls": [{"name": "gain", "values": []}, {"values": [1]},
        {"name": "g", "role": "Gain", "values": [1]}, 3, {"name": "g", "values": [2]}],
        "files": [{"file": ""}, {"settings": {}}, 1, {"file": "b.nam"}, {"file": "b.nam"}])"));
    // Five entries shrink to two: the one with no values, the one with no name and the bare 3 are
    // dropped. Two controls may share the name "g".
    ASSERT_EQ (stage.captures.controls.size(), 2u);
    // Roles are compared with case, so "Gain" is not the gain role and falls back to generic. The
    // control itself is kept.
    EXPECT_EQ (stage.captures.controls[0].role, roleGeneric);
    EXPECT_EQ (stage.captures.controls[1].values, std::vector<std::string> { "2" });
    EXPECT_EQ (stage.captures.files.size(), 2u); // duplicates are kept
}

namespace
{
// Builds a tone with positions "off" and "on", each with two db points. The grid text must bring
// its own leading comma, or be empty to leave the grid out.
const char* brightTone (const char* grid, const char* reference)
{
    // The returned pointer refers to this shared buffer and is valid until the next call. Callers
    // therefore copy it into a std::string at once, as the table below does.
    static std::string text;
    text = std::string (R"({"name": "bright", "reference": ")") + reference
           + R"(", "positions": [{"value": "off", "db": [0, 0]}, {"value": "on", "db": [0, 3]}])" + grid + "}";
    return text.c_str();
}

// A pair of tones that depend on each other: "freq" offers frequencies, and the section of "mid"
// takes its frequency from it through hz_by. SECTION_HZ is a marker that has to be replaced before
// the text is valid JSON.
constexpr const char* selectorAndSection = R"({"name": "freq", "reference": "a", "positions": [{"value": "a", "hz": 500}, {"value": "b", "hz": 1000}]},
    {"name": "mid", "sweep": 10, "reference": "5", "sections": [{"type": "bell", "hz": SECTION_HZ, "q": 1, "range_db": [-6, 6], "hz_by": "freq"}]})";

std::string selectorDocument (const std::string& sectionHz)
{
    std::string tones = selectorAndSection;
    // The 10 is the length of the marker. If the marker were renamed, find would return npos and
    // replace would throw.
    tones.replace (tones.find ("SECTION_HZ"), 10, sectionHz);
    return tones;
}
} // namespace

TEST (RigReader, ToneControlsAreStoredDroppedOrRejectDocument)
{
    // Dropped means that the tone goes away but the document is accepted; rejected means that the
    // whole document fails. The difference matters, since one rejected tone costs the user the
    // entire package.
    enum Outcome { stored, dropped, rejected };
    struct Case
    {
        std::string tones;
        Outcome outcome;
        // Most rows describe one tone, so 1 is the default count. A selector stored together with
        // its section needs 2.
        size_t storedTones = 1;
    };
    // A tone with db lists needs a matching grid: two db values pass with points 2 and are dropped
    // with points 3 or no grid. A swept tone needs a reference that is a whole number within the
    // sweep: with sweep 10, " 5 " passes, while "11" and "5.0" drop the tone. Contradictory shapes
    // are rejected, such as db beside hz in one position, or two positions with the same value.
    const std::vector<Case> cases = {
        { std::string (brightTone (R"(, "grid": {"points": 2})", "off")), stored },
        { std::string (brightTone (R"(, "grid": {"points": 3})", "off")), dropped },
        { std::string (brightTone ("", "off")), dropped },
        { std::string (brightTone (R"(, "grid": {"points": 2})", "mid")), dropped },
        { R"({"name": "treble", "sweep": 10, "reference": " 5 ", "sections": [{"type": "high_shelf", "hz": 3000, "q": 0.7, "range_db": [-12, 12]}]})", stored },
        { R"({"name": "treble", "sweep": 10, "reference": "11", "sections": [{"type": "high_shelf", "hz": 3000, "q": 0.7, "range_db": [-12, 12]}]})", dropped },
        { R"({"name": "treble", "sweep": 10, "reference": "5.0", "sections": [{"type": "high_shelf", "hz": 3000, "q": 0.7, "range_db": [-12, 12]}]})", dropped },
        { R"({"name": "treble", "sweep": 0, "reference": "0", "sections": [{"type": "high_shelf", "hz": 3000, "q": 0.7, "range_db": [-12, 12]}]})", dropped },
        { R"({"name": "treble", "sweep": 10, "reference": "5", "sections": [{"type": "High_shelf", "hz": 3000, "q": 0.7, "range_db": [-12, 12]}]})", dropped },
        { R"({"name": "treble", "sweep": 10, "reference": "5", "sections": [{"type": "bell", "hz": 3000, "q": 0.7, "range_db": [1, 2, 3]}]})", dropped },
        { R"({"name": "treble", "sweep": 10, "reference": "5", "sections": [{"type": "bell", "hz": 0, "q": 0.7, "range_db": [1, 2]}]})", dropped },
        { R"({"name": "treble", "sweep": 10, "reference": "5", "sections": [{"type": "bell", "hz": 100, "q": 0.7, "range_db": [1, 2], "hz_at": [0, 200]}]})", dropped },
        { R"({"name": "treble", "sweep": 10, "reference": "5", "sections": [{"type": "bell", "hz": 100, "q": 0.7, "range_db": [1, 2]}, 4]})", dropped },
        { R"({"name": "x", "positions": [], "sections": []})", rejected },
        { R"({"name": "x", "positions": [{"value": "a", "db": [1], "hz": 3}]})", rejected },
        { R"({"name": "x", "positions": [{"value": "a", "db": [1]}, {"value": "b", "hz": 3}]})", rejected },
        { R"({"name": "x", "positions": [{"value": "a", "sections": [{"type": "bell", "hz": 1, "q": 1, "gain_db": 1, "range_db": [1, 2]}]}]})", rejected },
        { R"({"name": "x", "sweep": 1, "positions": [{"value": "a", "norm": 0, "sections": []}, {"value": "b", "norm": 1, "sections": []}]})", rejected },
        { R"({"name": "x", "sweep": 2, "grid": {"points": 1}, "positions": [{"value": "a", "db": [1]}, {"value": "b", "db": [2]}]})", rejected },
        { R"({"name": "x", "sweep": 0, "grid": {"points": 1}, "reference": "a", "positions": [{"value": "a", "db": [1], "norm": 0}, {"value": "b", "db": [2]}]})", rejected },
        { R"({"name": "x", "reference": "a", "positions": [{"value": "a", "hz": 100}, {"value": "a", "hz": 200}]})", rejected },
        { R"({"name": "t", "sweep": 10, "reference": "5", "sections": [{"type": "bell", "hz": 1, "q": 1, "range_db": [1, 2], "hz_by": 3}]})", rejected },
        { R"({"name": "t", "sweep": 10, "reference": "5", "sections": [{"type": "bell", "hz": 1, "q": 1, "range_db": [1, 2], "hz_by": ""}]})", rejected },
        { R"({"name": "t", "sweep": 10, "reference": "5", "sections": [{"type": "bell", "hz": 1, "q": 1, "range_db": [1, 2], "hz_by": "f", "hz_at": [1, 2]}]})", rejected },
        // Selector tones exist only to set the frequency of one section.
        { selectorDocument ("500"), stored, 2 },
        { selectorDocument ("600"), rejected },
        { R"({"name": "freq", "reference": "a", "positions": [{"value": "a", "hz": 500}, {"value": "b", "hz": 1000}]})", rejected },
        { R"({"name": "freq", "reference": "a", "positions": [{"value": "a", "hz": 0}, {"value": "b", "hz": 1000}]},
             {"name": "mid", "sweep": 10, "reference": "5", "sections": [{"type": "bell", "hz": 500, "q": 1, "range_db": [-6, 6], "hz_by": "freq"}]})", stored },
        { R"({"name": "mid", "sweep": 10, "reference": "5", "sections": [{"type": "bell", "hz": 500, "q": 1, "range_db": [-6, 6], "hz_by": "nobody"}]})", rejected },
        { R"({"name": "freq", "reference": "a", "positions": [{"value": "a", "hz": 500, "q": 2}, {"value": "b", "hz": 1000, "q": 2}]},
             {"name": "mid", "sweep": 10, "reference": "5", "sections": [{"type": "bell", "hz": 500, "q": 2, "range_db": [-6, 6], "hz_by": "freq", "q_at": [1, 3]}]})", rejected },
        { R"({"name": "freq", "reference": "a", "positions": [{"value": "a", "hz": 500, "q": 2}, {"value": "b", "hz": 1000, "q": 2}]},
             {"name": "mid", "sweep": 10, "reference": "5", "sections": [{"type": "bell", "hz": 500, "q": 3, "range_db": [-6, 6], "hz_by": "freq"}]})", rejected },
        { R"({"name": "sw", "sweep": 1, "reference": "a", "positions": [{"value": "a", "hz": 100, "norm": 0.5}, {"value": "b", "hz": 200, "norm": 0.5}]},
             {"name": "mid", "sweep": 10, "reference": "5", "sections": [{"type": "bell", "hz": 100, "q": 1, "range_db": [-6, 6], "hz_by": "sw"}]})", stored },
        { R"({"name": "mix", "reference": "a", "positions": [{"value": "a", "sections": [{"type": "bell", "hz": 1, "q": 1, "gain_db": 1}]}, {"value": "b", "sections": "x"}]})", dropped },
        { R"({"name": "", "reference": "a", "grid": {"points": 1}, "positions": [{"value": "a", "db": [1]}, {"value": "b", "db": [2]}]})", dropped },
    };
    // For selector pairs, the section must agree with the reference position: 500 against 500
    // stores both tones, 600 rejects the document. A selector that no section uses is rejected,
    // and so is an hz_by naming an unknown tone. If the selector is merely dropped, for instance
    // because a position has hz 0, the section stays and one tone is stored.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tones);
        bool ok = false;
        const auto rig = readRig (namStageWith (R"("tone": [)" + c.tones + "]"), ok);
        if (c.outcome == rejected)
        {
            EXPECT_FALSE (ok);
            // A rejected document hands back no stages at all, so a caller can't end up using half
            // a chain.
            EXPECT_TRUE (rig.stages.empty());
            continue;
        }
        ASSERT_TRUE (ok);
        EXPECT_EQ (rig.stages[0].tones.size(), c.outcome == stored ? c.storedTones : 0u);
    }
}

// The first part shows the link kept when both tones are stored. The second shows what becomes of
// the section when its selector is dropped.
TEST (RigReader, SelectorToneSetsItsSectionAndDroppedSelectorClearsHzBy)
{
    auto stage = onlyStage (namStageWith (R"("tone": [)" + selectorDocument ("500") + "]"));
    ASSERT_EQ (stage.tones.size(), 2u);
    EXPECT_EQ (stage.tones[0].placement, "post");
    EXPECT_EQ (stage.tones[1].sections[0].hzBy, "freq");

    stage = onlyStage (namStageWith (R"("tone": [{"name": "freq", "reference": "a", "positions": [{"value": "a", "hz": 0}, {"value": "b", "hz": 1000}]},
         {"name": "mid", "sweep": 10, "reference": "5", "sections": [{"type": "bell", "hz": 500, "q": 1, "range_db": [-6, 6], "hz_by": "freq"}]}])"));
    ASSERT_EQ (stage.tones.size(), 1u);
    EXPECT_EQ (stage.tones[0].name, "mid");
    // With "freq" gone the name would point at nothing, so it is cleared and the section keeps its
    // fixed 500 Hz.
    EXPECT_TRUE (stage.tones[0].sections[0].hzBy.empty());
}

// A wrong default is repaired, whereas a wrong reference drops the tone. "loud" is neither "off"
// nor "on", so the default is emptied and the tone stays.
TEST (RigReader, ToneDefaultIsClearedWhenItMatchesNoPosition)
{
    const auto stage = onlyStage (namStageWith (R"("tone": [{"name": "b", "reference": "off", "default": "loud", "grid": {"points": 1},
        "positions": [{"value": "off", "db": [0]}, {"value": "on", "db": [1]}, {"value": "", "db": [1]}]}])"));
    ASSERT_EQ (stage.tones.size(), 1u);
    EXPECT_TRUE (stage.tones[0].defaultValue.empty());
    EXPECT_EQ (stage.tones[0].positions.size(), 2u); // the empty value is not stored
}

TEST (RigReader, BlendControlsAreStoredDroppedOrRejectDocument)
{
    // Wraps one or more blend objects, separated by commas, into a nam stage. The same ok variable
    // is reused, so the reader must set it on each call.
    const auto read = [] (const std::string& blend, bool& ok) { return readRig (namStageWith (R"("blend": [)" + blend + "]"), ok); };

    bool ok = false;
    auto rig = read (R"({"name": "mix", "positions": [{"value": "dry", "dry_db": 0, "wet_db": -120}, {"value": "wet", "dry_db": -120, "wet_db": 0}]})", ok);
    ASSERT_TRUE (ok);
    ASSERT_EQ (rig.stages[0].blends.size(), 1u);
    // With nothing written, polarity is 1 and the law is "linear".
    EXPECT_EQ (rig.stages[0].blends[0].polarity, 1);
    EXPECT_EQ (rig.stages[0].blends[0].law, "linear");
    EXPECT_EQ (rig.stages[0].blends[0].positions.size(), 2u);

    // Without a sweep, each position needs both levels. The second one lacks wet_db, so the blend
    // is dropped but the document is still accepted.
    rig = read (R"({"name": "mix", "positions": [{"value": "dry", "dry_db": 0, "wet_db": -120}, {"value": "wet", "dry_db": -120}]})", ok);
    ASSERT_TRUE (ok);
    EXPECT_TRUE (rig.stages[0].blends.empty());

    // With a sweep, each position needs a norm. Its absence is treated as a contradiction and
    // rejects the document, unlike the missing level above.
    rig = read (R"({"name": "mix", "sweep": 1, "positions": [{"value": "0", "norm": 0}, {"value": "1"}]})", ok);
    EXPECT_FALSE (ok);
    EXPECT_TRUE (rig.stages.empty());

    // The reverse also fails: a norm makes no sense without a sweep, even when both levels are
    // given.
    rig = read (R"({"name": "mix", "positions": [{"value": "0", "norm": 0, "dry_db": 0, "wet_db": 0}]})", ok);
    EXPECT_FALSE (ok);

    // Norms are stored as written, so code that interpolates between positions can't rely on them
    // lying from 0 to 1 or rising.
    rig = read (R"({"name": "mix", "sweep": 3, "positions": [{"value": "1", "norm": 7}, {"value": "0", "norm": -2}]})", ok);
    ASSERT_TRUE (ok);
    ASSERT_EQ (rig.stages[0].blends.size(), 1u);
    EXPECT_EQ (rig.stages[0].blends[0].positions[0].dryDb, -120.0);
    EXPECT_EQ (rig.stages[0].blends[0].positions[1].norm, -2.0); // neither limited nor ordered

    // The first blend has no position left once the unnamed value is skipped, and the second has
    // no name. Both are dropped without failing the document.
    rig = read (R"({"name": "mix", "positions": [{"value": "", "dry_db": 0, "wet_db": 0}]}, {"positions": [{"value": "a", "dry_db": 0, "wet_db": 0}]})", ok);
    ASSERT_TRUE (ok);
    EXPECT_TRUE (rig.stages[0].blends.empty());

    // Whole numbers below zero give -1, and anything else, including 0, -1.0 and the text "-1",
    // gives 1. The last row is the smallest 64-bit number: its low 32 bits are zero, so the sign
    // has to be taken before any narrowing or the result would be 1.
    const std::pair<const char*, int> polarities[] = { { "-3", -1 }, { "0", 1 }, { "-1.0", 1 }, { "\"-1\"", 1 }, { "-9223372036854775808", -1 } };
    for (const auto& [text, expected] : polarities)
    {
        rig = read (std::string (R"({"name": "m", "polarity": )") + text + R"(, "positions": [{"value": "a", "dry_db": 0, "wet_db": 0}]})", ok);
        ASSERT_TRUE (ok);
        EXPECT_EQ (rig.stages[0].blends[0].polarity, expected) << text;
    }
}

// Broken input must come back as ok false and not as an exception. The rows hold 100000 nested
// brackets at three depths of the document, which would exhaust the stack of a parser that
// recurses without a limit, as well as bytes that are not UTF-8 and half of a surrogate pair.
TEST (RigReader, NeverThrowsOnHostileText)
{
    const std::string deep (100000, '[');
    const std::string hostile[] = { deep, std::string ("{\"format\": \"meridianrig\", \"chain\": ") + deep, "\xff\xfe", "{\"a\": \"\\ud800\"}",
                                    std::string ("{\"format\":\"meridianrig\",\"chain\":[{\"kind\":\"nam\",\"tone\":") + deep };
    for (const auto& text : hostile)
    {
        bool ok = true;
        EXPECT_NO_THROW ((void) readRig (text, ok));
        EXPECT_FALSE (ok);
    }
}

namespace
{
// The sweep serves as a mark that tells tones of the same name apart, so the test can see which
// copy was kept.
Tone toneNamed (const char* name, int sweep)
{
    Tone tone;
    tone.name = name;
    tone.sweep = sweep;
    return tone;
}
} // namespace

// An override takes the place of the stage tone with the same name, and new names are added at the
// end, so the order of the stage's own tones doesn't change.
TEST (RigRecords, EffectiveTonesReplaceThenAppendOverrides)
{
    Stage stage;
    stage.tones = { toneNamed ("bass", 1), toneNamed ("treble", 2) };

    EXPECT_EQ (effectiveTones (stage, {}).size(), 2u);

    // "treble" appears twice, as 20 and as 30. The first one wins, and the second is neither used
    // nor appended, which leaves bass 1, treble 20 and presence 5.
    const std::vector<Tone> overrides = { toneNamed ("treble", 20), toneNamed ("presence", 5),
                                          toneNamed ("treble", 30) };
    const auto tones = effectiveTones (stage, overrides);
    ASSERT_EQ (tones.size(), 3u);
    EXPECT_EQ (tones[0].sweep, 1);
    EXPECT_EQ (tones[1].sweep, 20);
    EXPECT_EQ (tones[2].name, "presence");
}
