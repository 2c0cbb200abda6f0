/*
 * Checks how the cabinet texts become sections: parsing lines, laying options over their targets,
 * and resolving inheritance by name. Parsing already applies the options, except those named in
 * its second argument, whereas inheritance is followed only when a section is resolved. The last
 * tests run the same steps on the embedded bass and guitar texts and pin known values, so an edit
 * to those texts may need a matching change here.
 */
#include "cabinets/synth/CabSynth.h"
#include "cabinets/synth/SectionTable.h"
#include "resources/CabinetResources.h"

#include <gtest/gtest.h>

using namespace cabir::synth;

namespace
{
// Gives the values a section holds itself, without its parents, from the first section of that
// name. An unknown name gives a shared empty map, so the returned reference is valid either way;
// otherwise it points into the table and lasts as long as that does.
const SectionMap& only (const SectionTable& table, const std::string& name)
{
    for (const auto& section : table)
        if (section.name == name)
            return section.values;
    static const SectionMap empty;
    return empty;
}
} // namespace

TEST (SectionTable, LineFormat)
{
    // Each line tries one rule. Entries before a header are dropped, names are trimmed inside and
    // outside the brackets, and the first equals sign splits the line, so b keeps "x = y". An
    // empty key or value is kept, a line without an equals sign is skipped, and a repeated key
    // takes the last value. A lone bracket is no header, but an empty pair opens a section without
    // a name. The last line needs no line break.
    const auto table = parseTable ("k = ignored before any header\n"
                                   "  [  first one  ]  \r\n"
                                   "a = 1 # comment\n"
                                   "b = x = y\n"
                                   "c =\n"
                                   "= nokey\n"
                                   "words without equals\n"
                                   "a = 2\n"
                                   "# [hidden]\n"
                                   "[\n"
                                   "[]\n"
                                   "z=last",
                                   {});
    ASSERT_EQ (table.size(), 2u);
    EXPECT_EQ (table[0].name, "first one");
    const SectionMap expected { { "", "nokey" }, { "a", "2" }, { "b", "x = y" }, { "c", "" } };
    EXPECT_EQ (table[0].values, expected);
    EXPECT_EQ (table[1].name, "");
    EXPECT_EQ (table[1].values.at ("z"), "last");
}

TEST (SectionTable, ResolveInheritance)
{
    // The blank parent between the commas is skipped. Both sections named s contribute: c comes
    // from the first and a from the second, which also overrides the 1 from p.
    const auto table = parseTable ("[p]\na = 1\nb = 1\n[q]\nb = 2\n[s]\ninherit = p, , q\nc = 3\n[s]\na = 9\n"
                                   "[ring1]\ninherit = ring2\nx = 1\n[ring2]\ninherit = ring1\ny = 2\n",
                                   {});
    const auto s = resolveSection (table, "s");
    EXPECT_EQ (s.at ("a"), "9");   // second section of the same name wins
    EXPECT_EQ (s.at ("b"), "2");   // later parent wins
    EXPECT_EQ (s.at ("c"), "3");
    // The two sections inherit from each other; resolving must end and still collect the values of
    // both.
    const auto ring = resolveSection (table, "ring1");
    EXPECT_EQ (ring.at ("x"), "1");
    EXPECT_EQ (ring.at ("y"), "2");
    EXPECT_TRUE (resolveSection (table, "missing").empty());

    std::string chain;
    for (int i = 0; i <= 10; ++i)
        chain += "[s" + std::to_string (i) + "]\ninherit = s" + std::to_string (i + 1) + "\nk" + std::to_string (i) + " = 1\n";
    // Following parents stops after nine sections, s0 to s8, so k8 is found and k9 is not.
    const auto deep = resolveSection (parseTable (chain, {}), "s0");
    EXPECT_TRUE (deep.contains ("k8"));
    EXPECT_FALSE (deep.contains ("k9"));
    EXPECT_FALSE (deep.contains ("k10"));
}

TEST (SectionTable, OptionsAreLaidOverTargets)
{
    const std::string text = "[t]\na = 1\n[t]\na = 2\n[option x: t]\nlabel = L\na = 5\n[option without colon]\nq = 1\n";
    const auto table = parseTable (text, {});
    // Two sections named t and the one without a colon, which counts as an ordinary section. The
    // real option is gone after being applied to both targets, and its label is not copied.
    ASSERT_EQ (table.size(), 3u);
    EXPECT_EQ (table[0].values.at ("a"), "5");
    EXPECT_EQ (table[1].values.at ("a"), "5");
    EXPECT_FALSE (table[0].values.contains ("label"));
    EXPECT_EQ (table[2].name, "option without colon");
    // An option named in the second argument is left out, so the original value stays.
    EXPECT_EQ (parseTable (text, { "x" })[0].values.at ("a"), "1");
}

TEST (SectionTable, EmbeddedTextsHoldTheirInventory)
{
    const auto& bass = bassSections();
    const auto& guitar = guitarSections();
    EXPECT_EQ (bass.size(), 108u);
    EXPECT_EQ (guitar.size(), 51u);   // 59 with the eight options, which are applied and dropped
    EXPECT_EQ (bass.front().name, "defaults");
    EXPECT_EQ (guitar.front().name, "defaults");
    for (const auto* table : { &bass, &guitar })
        for (const auto& section : *table)
        {
            EXPECT_FALSE (section.name.starts_with ("option ")) << section.name;
            EXPECT_FALSE (section.name.starts_with ("room-")) << section.name;
        }

    EXPECT_TRUE (only (guitar, "speaker-dark").contains ("top_eq"));
    EXPECT_FALSE (only (guitar, "speaker-dark").contains ("label"));
    // This value comes from the option "air"; the last test leaves that option out and finds no
    // such entry here.
    EXPECT_EQ (only (guitar, "4x12-closed cap").at ("cap_top"), "-10/8400/20000/0.7");
    EXPECT_EQ (only (guitar, "mic-ribbon").at ("proximity_strength"), "1.0");

    const auto edge = resolveSection (guitar, "4x12-closed edge");
    EXPECT_EQ (edge.at ("mic_radial_offset_fraction"), "0.8");
    EXPECT_EQ (edge.at ("seed"), "41214");
    EXPECT_EQ (edge.at ("speaker_name"), "mid");

    const auto bassCap = resolveSection (bass, "4x10-classic cap");
    EXPECT_EQ (bassCap.at ("driver_xy"), "-0.145/0.145, 0.145/0.145, -0.145/-0.145, 0.145/-0.145");
    EXPECT_EQ (bassCap.at ("mode_Q"), "4..12");
    EXPECT_EQ (resolveSection (bass, "4x10-classic offaxis").at ("mic_axis_tilt_deg"), "35");
}

TEST (SectionTable, DisabledAirLeavesTheDefaultCapTop)
{
    const std::string text (GuitarCabData::guitarcabinets_txt, static_cast<std::size_t> (GuitarCabData::guitarcabinets_txtSize));
    const auto table = parseTable (text, { "air" });
    EXPECT_FALSE (only (table, "4x12-closed cap").contains ("cap_top"));
    // With the option disabled the value is inherited, and its second number is 11000 instead of
    // 8400.
    EXPECT_EQ (resolveSection (table, "4x12-closed cap").at ("cap_top"), "-10/11000/20000/0.7");
}
