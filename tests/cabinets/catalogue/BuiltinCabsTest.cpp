/*
 * Pins the bass and guitar catalogues, their labels and settings, and the resources embedded for
 * them to exact values. builtinCabs picks a list by catalogue number, and each entry joins a label
 * to a cabinet state. The profiles name boxes and microphones, and those names are keys into the
 * section tables, so a name changed on one side must be changed on the other.
 */
#include "cabinets/catalogue/BuiltinCabs.h"
#include "cabinets/synth/CabSynth.h"
#include "cabinets/synth/SectionTable.h"
#include "resources/CabinetResources.h"

#include <gtest/gtest.h>

using namespace cabir;

TEST (BuiltinCabs, ListsAndLabels)
{
    const auto& bass = builtinCabs (bassCatalogue);
    const auto& guitar = builtinCabs (guitarCatalogue);
    ASSERT_EQ (bass.size(), 12u);
    ASSERT_EQ (guitar.size(), 12u);
    EXPECT_EQ (bass[0].label, "1: 8x10 STACK");
    EXPECT_EQ (bass[11].label, "12: 4x6 NEO");
    EXPECT_EQ (guitar[0].label, "1: 4x12 SELFISH GENE");
    EXPECT_EQ (guitar[1].label, "2: 4x12 ANCESTOR'S TALE");
    EXPECT_EQ (guitar[11].label, "12: 4x12 SUPERSTRING");
    // Addresses are compared, so these are the same list and not a copy. A number without a
    // catalogue, such as 7, falls back to bass.
    EXPECT_EQ (&builtinCabs (0), &bass);
    EXPECT_EQ (&builtinCabs (7), &bass);

    EXPECT_EQ (guitar[0].state.box, "4x12-closed");
    // The back is a setting of its own and may differ from what the box name suggests.
    EXPECT_EQ (guitar[0].state.back, static_cast<int> (Back::open));
    EXPECT_EQ (guitar[0].state.eq.highPassSlope, 48);
    EXPECT_EQ (guitar[5].state.box, "2x12-vertical");
    EXPECT_FALSE (guitar[5].state.align);
    EXPECT_EQ (bass[1].state.shift, 0.25);
    EXPECT_EQ (bass[6].state.micB.model, "d112");
}

TEST (BuiltinCabs, LabelRule)
{
    // The text up to the first separator is replaced by the position in the list: "TOP 12: " goes
    // and "4: " takes its place.
    EXPECT_EQ (builtinLabel (4, "TOP 12: 4x12 MOONBOW"), "4: 4x12 MOONBOW");
    // The two escaped bytes are a middle dot in UTF-8, the other separator the rule accepts.
    EXPECT_EQ (builtinLabel (1, "ROCK \xC2\xB7 8x10 STACK"), "1: 8x10 STACK");
    EXPECT_EQ (builtinLabel (3, "PLAIN"), "3: PLAIN");
    // Takes the quoted value of the name line and skips the style line; a colon inside the quotes
    // is kept.
    EXPECT_EQ (presetName ("style = \"x\"\nname = \"A: B\"\n"), "A: B");
    EXPECT_EQ (presetName ("nothing"), "");
}

TEST (BuiltinCabs, EachEditionKindPicksItsCatalogue)
{
    EXPECT_EQ (catalogueKindForProduct (meridian::EditionKind::guitar), guitarCatalogue);
    EXPECT_EQ (catalogueKindForProduct (meridian::EditionKind::bass), bassCatalogue);
}

TEST (BuiltinCabs, EveryBoxAndMicrophoneResolvesInItsText)
{
    struct Kind
    {
        const CabProfile& profile;
        const synth::SectionTable& table;
    };
    for (const auto& kind : { Kind { bassCabProfile(), synth::bassSections() }, Kind { guitarCabProfile(), synth::guitarSections() } })
    {
        for (const auto& box : kind.profile.boxes)
        {
            // A section key is the box name plus " cap" or " edge". The cap section must carry the
            // driver layout, the baffle and the speaker data; for the edge it is enough to resolve
            // to something.
            const auto cap = synth::resolveSection (kind.table, box + " cap");
            EXPECT_TRUE (cap.contains ("driver_xy")) << box;
            EXPECT_TRUE (cap.contains ("baffle")) << box;
            EXPECT_TRUE (cap.contains ("ts")) << box;
            EXPECT_FALSE (synth::resolveSection (kind.table, box + " edge").empty()) << box;
        }
        for (const auto& model : kind.profile.micModels)
            EXPECT_TRUE (synth::resolveSection (kind.table, "mic-" + model).contains ("mic_highpass_hz")) << model;
    }
    EXPECT_TRUE (hasBox (guitarCabProfile(), "4x12-closed"));
    // Box names are matched with case.
    EXPECT_FALSE (hasBox (guitarCabProfile(), "4x12-Closed"));
    EXPECT_FALSE (hasBox (bassCabProfile(), "4x12-Closed"));
    // The std::string is needed because two character pointers cannot be joined with +.
    for (const auto& speaker : { "mid", "bright", "dark", "snap", "scoop", "flat" })
        EXPECT_TRUE (synth::resolveSection (synth::guitarSections(), std::string ("speaker-") + speaker + "-paper").contains ("ts")) << speaker;
}

TEST (BuiltinCabs, ResourceTables)
{
    EXPECT_EQ (BassCabData::namedResourceListSize, 13);
    EXPECT_EQ (GuitarCabData::namedResourceListSize, 13);
    EXPECT_STREQ (BassCabData::originalFilenames[0], "cabinets.txt");
    EXPECT_STREQ (GuitarCabData::originalFilenames[0], "guitar-cabinets.txt");
    EXPECT_STREQ (GuitarCabData::namedResourceList[0], "guitarcabinets_txt");
    // The size leaves out a closing zero byte, so the text can also be used as a C string.
    EXPECT_EQ (BassCabData::cabinets_txt[BassCabData::cabinets_txtSize], '\0');
    EXPECT_EQ (GuitarCabData::guitarcabinets_txt[GuitarCabData::guitarcabinets_txtSize], '\0');
    // Starts at a value no resource can have, so the check below proves that the call wrote the
    // size.
    int size = -1;
    EXPECT_EQ (GuitarCabData::getNamedResource ("guitarcabinets_txt", size), GuitarCabData::guitarcabinets_txt);
    EXPECT_EQ (size, GuitarCabData::guitarcabinets_txtSize);
    EXPECT_EQ (BassCabData::getNamedResource ("no_such_resource", size), nullptr);
    // A failed lookup resets the size to 0 and does not leave the previous resource's size behind.
    EXPECT_EQ (size, 0);
    // Each name in the list has to lead back to data, which keeps the list and the lookup in step.
    for (int i = 0; i < GuitarCabData::namedResourceListSize; ++i)
        EXPECT_NE (GuitarCabData::getNamedResource (GuitarCabData::namedResourceList[i], size), nullptr) << i;
    for (int i = 0; i < BassCabData::namedResourceListSize; ++i)
        EXPECT_NE (BassCabData::getNamedResource (BassCabData::namedResourceList[i], size), nullptr) << i;
}
