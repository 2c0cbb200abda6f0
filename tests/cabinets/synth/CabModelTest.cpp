/*
 * Checks how text settings become a cabinet model, and how the random cone modes are drawn from
 * them. The first tests feed small key-to-text maps to readCab and compare single fields, covering
 * defaults, fallbacks and which key wins when two compete. The small value parsers are then tested
 * alone, since the section keys hold lists, ranges and slash-separated groups. The mode tests draw
 * with fixed seeds, so they can demand exact repeats and bounds for each mode.
 */
#include "cabinets/synth/CabModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace cabir::synth;

TEST (CabModel, EmptyMapGivesDefaults)
{
    const auto cab = readCab ({});
    EXPECT_TRUE (cab.driverXy.empty());
    EXPECT_TRUE (cab.driverModes.empty());
    EXPECT_TRUE (cab.driverGains.empty());
    EXPECT_EQ (cab.fsHz, 50.0);
    EXPECT_EQ (cab.qts, 0.4);
    EXPECT_EQ (cab.vasLitres, 30.0);
    EXPECT_EQ (cab.chamberLitres, 60.0);
    EXPECT_EQ (cab.baffleWidthM, 0.6);
    EXPECT_EQ (cab.boxDepthM, 0.4);
    EXPECT_EQ (cab.coneDecoupleHz, 1200.0);
    EXPECT_EQ (cab.coneFloorLowpassHz, 5000.0);
    EXPECT_FALSE (cab.hasHorn);
    EXPECT_EQ (cab.micDistanceM, 0.05);
    EXPECT_EQ (cab.lengthMs, 200.0);
    EXPECT_EQ (cab.tailFadeMs, 30.0);
    EXPECT_EQ (cab.arrivalOriginS, -1.0);
    EXPECT_EQ (cab.hornLevelDb, 0.0);
}

TEST (CabModel, KeyRules)
{
    // An empty value and an unreadable one are different cases: the first gives 0.105, the second
    // 0.
    EXPECT_EQ (readCab ({ { "effective_radius_m", "" } }).effectiveRadiusM, 0.105);
    EXPECT_EQ (readCab ({ { "effective_radius_m", "wide" } }).effectiveRadiusM, 0.0);

    // A half-open back sets two flags, so code that asks for backOpen alone treats it as open too.
    const auto half = readCab ({ { "alignment", "half" } });
    EXPECT_TRUE (half.backOpen && half.halfBack && ! half.ported);
    const auto closed = readCab ({ { "alignment", "closed" } });
    EXPECT_FALSE (closed.backOpen || closed.ported);

    // The fourth part is the number of paths: 1 is taken as given, a missing one becomes 3, and 9
    // is cut to 7. With two parts the whole setting is dropped and the gain stays 0.
    const auto echo = readCab ({ { "box_echo", "-0.35/400/2000/1" } });
    EXPECT_EQ (echo.echoGain, -0.35);
    EXPECT_EQ (echo.echoPaths, 1);
    EXPECT_EQ (readCab ({ { "box_echo", "-0.35/400/2000" } }).echoPaths, 3);
    EXPECT_EQ (readCab ({ { "box_echo", "-0.35/400/2000/9" } }).echoPaths, 7);
    EXPECT_EQ (readCab ({ { "box_echo", "-0.35/400" } }).echoGain, 0.0);

    // The first and last parts are levels in dB and are stored as factors in slots 0 and 1:
    // 10^(-9/20) = 0.3548 and 10^(-17/20) = 0.1413. The parts between them move up, so 200 lands
    // in slot 2.
    const auto tail = readCab ({ { "box_tail", "-9/200/1500/20/-17" } });
    EXPECT_NEAR (tail.boxTail[0], 0.3548, 1e-4);
    EXPECT_NEAR (tail.boxTail[1], 0.1413, 1e-4);
    EXPECT_EQ (tail.boxTail[2], 200.0);
    EXPECT_EQ (tail.boxTail[4], 20.0);

    // With two numbers the second is the height and the depth keeps its default of 0.4. A single
    // chamber number is the volume, with a count of 1.
    const auto baffle = readCab ({ { "baffle", "0.52 0.40" }, { "chamber", "75" } });
    EXPECT_EQ (baffle.baffleHeightM, 0.40);
    EXPECT_EQ (baffle.boxDepthM, 0.4);
    EXPECT_EQ (baffle.chamberLitres, 75.0);
    EXPECT_EQ (baffle.chamberCount, 1.0);

    EXPECT_EQ (readCab ({ { "port_face", "rear" } }).portAreaCm2, 52.5);
    // An absent horn wins over a horn position, which is then not taken over. A position alone,
    // even 0/0, is enough to switch the horn on.
    const auto noHorn = readCab ({ { "horn", "absent" }, { "horn_xy", "0/0.16" } });
    EXPECT_FALSE (noHorn.hasHorn);
    EXPECT_EQ (noHorn.hornY, 0.0);
    EXPECT_TRUE (readCab ({ { "horn_xy", "0/0" } }).hasHorn);
    // The attenuator value changes sign, -3 becoming 3, unless horn_at_mic_db is present, which
    // wins and is used as it stands. That key with an empty value gives -10, not the 0 of an empty
    // map.
    EXPECT_EQ (readCab ({ { "horn_attenuator_db", "-3" } }).hornLevelDb, 3.0);
    EXPECT_EQ (readCab ({ { "horn_at_mic_db", "-12" }, { "horn_attenuator_db", "-3" } }).hornLevelDb, -12.0);
    EXPECT_EQ (readCab ({ { "horn_at_mic_db", "" } }).hornLevelDb, -10.0);

    // Both keys feed one list, body bands first: 1 + 2 = 3 bands, with 16000 Hz at index 2.
    const auto eq = readCab ({ { "body_eq", "300/0.8/-1.5" }, { "top_eq", "8000/2/1, 16000/1.2/-1" } });
    ASSERT_EQ (eq.bodyEq.size(), 3u);
    EXPECT_EQ (eq.bodyEq[2].hz, 16000.0);
    EXPECT_EQ (readCab ({ { "cavity_modes_per_chamber", "290/5/0.10, 420/5/-0.08, 530/4/0.06" } }).cavityModes.size(), 3u);
    EXPECT_EQ (readCab ({ { "mic_distance_from_cap_plane_m", "0.02" } }).micDistanceM, 0.02);
    // A value of 0 counts as not set here, so the woofer's own low-pass frequency takes over.
    EXPECT_EQ (readCab ({ { "cone_floor_lowpass_hz", "0" }, { "woofer_lowpass_hz", "5800" } }).coneFloorLowpassHz, 5800.0);
    EXPECT_EQ (readCab ({ { "mic_presence_eq", "none" } }).micPresenceEq.size(), 0u);
    // One comma-separated group makes one band; a fourth number does not start another.
    EXPECT_EQ (readCab ({ { "mic_presence_eq", "1/2/3/4" } }).micPresenceEq.size(), 1u);
}

TEST (CabModel, ValueReaders)
{
    // Slashes, commas and spaces separate numbers and may pile up without adding empty entries. A
    // tab is no separator: reading "1\t2" ends after the 1.
    EXPECT_EQ (parseNumbers (" ,/ ,"), std::vector<double> {});
    EXPECT_EQ (parseNumbers ("46, 0.38 60"), (std::vector<double> { 46, 0.38, 60 }));
    EXPECT_EQ (parseNumbers ("//,5, /"), std::vector<double> { 5 });
    EXPECT_EQ (parseNumbers ("1\t2"), std::vector<double> { 1 });
    const SectionMap map { { "a", "1300..6500" }, { "b", "0.2" }, { "c", "..5" }, { "p", "1/2/3" } };
    EXPECT_EQ (readRange (map, "a", 0, 0), (std::pair<double, double> { 1300, 6500 }));
    // A single number serves as both ends of the range. The two numbers passed in come back when
    // the key is absent, as with 3 and 9 below.
    EXPECT_EQ (readRange (map, "b", 0, 0), (std::pair<double, double> { 0.2, 0.2 }));
    EXPECT_EQ (readRange (map, "c", 0, 0), (std::pair<double, double> { 0, 5 }));
    EXPECT_EQ (readRange (map, "none", 3, 9), (std::pair<double, double> { 3, 9 }));
    EXPECT_EQ (readPairs (map, "p").size(), 1u);
}

TEST (ConeModes, UniformsComeFromRawGeneratorOutput)
{
    // The C++ standard fixes the raw output of mt19937 but not that of its distributions, so the
    // uniforms are built from raw words to be the same on each platform. Two statements keep the
    // order of the draws fixed.
    std::mt19937 generator (1);
    const auto a = static_cast<std::uint32_t> (generator());
    const auto b = static_cast<std::uint32_t> (generator());
    EXPECT_EQ (a, 1791095845u);
    // The second word is the high half: the pair forms a 64-bit integer b * 2^32 + a, divided by
    // 2^64.
    EXPECT_DOUBLE_EQ (uniformFromWords (a, b), (b * 4294967296.0 + a) / 18446744073709551616.0);
    EXPECT_EQ (uniformFromWords (0xffffffffu, 0xffffffffu), 1.0);   // reaches 1 only by rounding

    // With one mode and no jitter the single mode sits at the low end of the break-up range.
    const auto one = drawConeModes ({ { "mode_count", "1" }, { "mode_spacing_jitter_fraction", "0" }, { "breakup_hz", "1000..4000" } }, 1);
    ASSERT_EQ (one.driverModes.at (0).size(), 1u);
    EXPECT_NEAR (one.driverModes[0][0].hz, 1000.0, 1000.0 * 0.015);
}

TEST (ConeModes, DrawsAreRepeatableAndFollowTheirPaths)
{
    SectionMap map { { "seed", "41214" }, { "mode_count", "28" }, { "mode_Q", "5" } };
    const auto first = drawConeModes (map, 4);
    const auto again = drawConeModes (map, 4);
    ASSERT_EQ (first.driverModes.size(), 4u);
    ASSERT_EQ (first.driverGains.size(), 4u);
    for (std::size_t d = 0; d < 4; ++d)
        for (std::size_t i = 0; i < 28; ++i)
        {
            EXPECT_EQ (first.driverModes[d][i].hz, again.driverModes[d][i].hz);
            EXPECT_EQ (first.driverModes[d][i].residue, again.driverModes[d][i].residue);
            EXPECT_EQ (first.driverModes[d][i].q, 5.0);
            EXPECT_EQ (first.driverModes[d][i].asymmetry, 0.0);
            EXPECT_LE (first.driverModes[d][i].m, 3);
            EXPECT_LE (first.driverModes[d][i].n, 6);
            // Two drivers that each lie within 1.5 % of a common mode frequency differ by at most
            // 1.015 / 0.985 - 1 = 3.05 %, which fits under this limit.
            EXPECT_LE (std::abs (first.driverModes[d][i].hz / first.driverModes[0][i].hz - 1.0), 0.031);
        }
    EXPECT_NE (first.driverModes[0][0].hz, first.driverModes[1][0].hz);

    map["seed"] = "41215";
    EXPECT_NE (drawConeModes (map, 4).driverModes[0][0].hz, first.driverModes[0][0].hz);

    // Pins the first three modes to 0 dB and the others below it, with no spread between drivers,
    // so that the sign of each residue follows from its level alone: 0 at 0 dB, negative below.
    map["mode_level_rel_piston_db_first3"] = "0..0";
    map["mode_level_rel_piston_db_rest"] = "-6..-1";
    map["mode_asymmetry_eps"] = "0.2";
    map["driver_mode_residue_spread_db"] = "0";
    const auto level = drawConeModes (map, 1);
    for (std::size_t i = 0; i < 28; ++i)
    {
        const auto& mode = level.driverModes[0][i];
        // The size of the asymmetry is fixed by the setting while its sign may differ from mode to
        // mode, hence the absolute value. Without the key it was 0 above.
        EXPECT_EQ (std::abs (mode.asymmetry), 0.2);
        if (i < 3)
            EXPECT_NEAR (mode.residue, 0.0, 1e-12);
        else
            EXPECT_LT (mode.residue, 0.0);   // levels below 0 dB never flip
    }

    // No modes still leaves one empty list per driver, so indexing by driver stays valid; no
    // drivers leaves no lists.
    const auto none = drawConeModes ({ { "mode_count", "0" } }, 3);
    EXPECT_EQ (none.driverModes.size(), 3u);
    EXPECT_TRUE (none.driverModes[2].empty());
    EXPECT_EQ (none.driverGains.size(), 3u);
    EXPECT_TRUE (drawConeModes (map, 0).driverModes.empty());
}
