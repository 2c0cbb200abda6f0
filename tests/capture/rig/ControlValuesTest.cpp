#include "capture/rig/ControlValues.h"

#include <gtest/gtest.h>

namespace
{
namespace device = meridian::device;
using namespace quillmark::rigplayer;

device::Control control (const char* name, int role, std::vector<std::string> values, int sweep = 0)
{
    device::Control c;
    c.name = name;
    c.role = role;
    c.values = std::move (values);
    c.sweep = sweep;
    return c;
}

device::CaptureFile capture (const char* file, CaptureSettings settings)
{
    device::CaptureFile f;
    f.file = file;
    f.settings = std::move (settings);
    return f;
}

TEST (ControlValues, TrimmingAndPositions)
{
    EXPECT_EQ (trimmed (" \t \r\n"), "");
    EXPECT_EQ (trimmed ("a b"), "a b");
    EXPECT_EQ (trimmed ("\xA0x "), "\xA0x");
    const std::pair<const char*, int> cases[] = { { " 12 ", 12 }, { "000000", 0 }, { "007", 7 },   { "1234567", -1 },
                                                  { "+5", -1 },   { "5.0", -1 },    { "", -1 },     { "1 2", -1 },
                                                  { "999999", 999999 } };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (parsePosition (text), expected) << '"' << text << '"';
}

TEST (ControlValues, Defaults)
{
    EXPECT_EQ (defaultValueOf (control ("boost", device::roleBoost, { "On", " OFF " })), " OFF ");
    EXPECT_EQ (defaultValueOf (control ("boost", device::roleBoost, { "High", "Low" })), "High");
    EXPECT_EQ (defaultValueOf (control ("gain", device::roleGain, { "0", "3", "6", "10" })), "6");
    EXPECT_EQ (defaultValueOf (control ("gain", device::roleGain, { "0", "3", "6", "10" }, 8)), "3");
    EXPECT_EQ (defaultValueOf (control ("gain", device::roleGain, { "2", "4" }, 6)), "2");
    EXPECT_EQ (defaultValueOf (control ("gain", device::roleGain, { "low", "high" })), "low");
    EXPECT_EQ (defaultValueOf (control ("gain", device::roleGain, { "x", "9", "1" })), "9") << "not positions are skipped";
    for (const int role : { device::roleChannel, device::roleTopology, device::roleGeneric })
        EXPECT_EQ (defaultValueOf (control ("c", role, { "hot", "off" })), "hot");
    EXPECT_EQ (defaultValueOf (control ("c", device::roleBoost, {})), "");
}

TEST (ControlValues, TurningPicksTheBestCapture)
{
    device::CaptureSet set;
    set.controls = { control ("gain", device::roleGain, { "2", "5", "8" }), control ("mode", device::roleGeneric, { "a", "b" }),
                     control ("bright", device::roleBoost, { "on", "off" }) };
    set.files = { capture ("1.nam", { { "gain", "5" }, { "mode", "a" }, { "bright", "off" } }),
                  capture ("2.nam", { { "gain", "8" }, { "mode", "b" }, { "bright", "on" } }),
                  capture ("3.nam", { { "gain", "8" }, { "mode", "b" }, { "bright", "off" } }),
                  capture ("4.nam", { { "gain", "8" }, { "mode", "a" }, { "bright", "on" } }),
                  capture ("5.nam", { { "gain", "2" }, { "mode", "a" } }) };

    CaptureSettings settings { { "gain", "5" }, { "mode", "a" }, { "bright", "on" } };
    const auto before = settings;
    EXPECT_EQ (turnControl (set, settings, set.controls[0], "9"), nullptr);
    EXPECT_EQ (settings, before);
    CaptureSettings without { { "mode", "a" } };
    EXPECT_EQ (turnControl (set, without, set.controls[0], "9"), nullptr);
    EXPECT_EQ (without, (CaptureSettings { { "mode", "a" } })) << "the entry stays absent";

    // gain 8 from (mode a, bright on): exact file 4.
    auto s = before;
    EXPECT_EQ (turnControl (set, s, set.controls[0], "8"), &set.files[3]);

    // From (mode b, bright on) but no exact: candidates 2, 3, 4 for gain 8 with mode x.
    CaptureSettings odd { { "gain", "5" }, { "mode", "x" }, { "bright", "on" } };
    EXPECT_EQ (turnControl (set, odd, set.controls[0], "8"), &set.files[3]) << "bright kept and mode at its default";
    EXPECT_EQ (odd, set.files[3].settings);

    CaptureSettings none { { "gain", "5" } };
    EXPECT_EQ (turnControl (set, none, set.controls[0], "2"), &set.files[4]);
    EXPECT_EQ (none, set.files[4].settings) << "controls the capture does not set disappear";
    CaptureSettings neutral { { "gain", "2" }, { "mode", "z" }, { "bright", "z" } };
    EXPECT_EQ (turnControl (set, neutral, set.controls[0], "8"), &set.files[2]) << "3 and 4 tie on score and defaults: the earlier";

    // Equal scores: the candidate with more settings at their defaults wins.
    device::CaptureSet tie;
    tie.controls = { control ("gain", device::roleGain, { "5", "8" }), control ("mode", device::roleGeneric, { "a", "z" }),
                     control ("tone", device::roleGeneric, { "x", "y", "q" }) };
    tie.files = { capture ("f2", { { "gain", "8" }, { "mode", "z" }, { "tone", "y" } }),
                  capture ("f1", { { "gain", "8" }, { "mode", "a" }, { "tone", "q" } }) };
    CaptureSettings current { { "gain", "5" }, { "mode", "a" }, { "tone", "y" } };
    EXPECT_EQ (turnControl (tie, current, tie.controls[0], "8"), &tie.files[1]);
}
} // namespace
