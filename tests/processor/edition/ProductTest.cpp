/*
 * Pins product data, choice lists, colours and identifiers to literal values, and checks what
 * processors of one product have in common. The product tests build real processors, which share
 * one channel definition and one update store; the store goes away with its last owner. The table
 * tests need no processor and read the shared constants directly, so a reordered list or a changed
 * tint fails here.
 */
#include "processor/AmpProcessor.h"
#include "processor/channels/ChannelDef.h"
#include "resources/ChoiceLists.h"
#include "resources/FactoryIrTable.h"
#include "resources/Palette.h"
#include "resources/SettingsKeys.h"

#include <gtest/gtest.h>

using namespace meridian;

TEST (Product, VesperIsAGuitarEditionWithFourChannels)
{
    const auto& p = vesperProduct();
    EXPECT_EQ (p.keyText(), "VesperAmp");
    EXPECT_FALSE (p.isBass());
    EXPECT_TRUE (p.hasTuner);
    EXPECT_FALSE (p.hasCompressor || p.hasOctave || p.hasDrive || p.hasPhaser);
    EXPECT_EQ (p.version, "1.0.0");

    AmpProcessor first (p);
    AmpProcessor second (p);
    // Two processors exist by now, yet the definition may have been built only once.
    EXPECT_EQ (channels::channelDefBuildCount(), 1);
    const auto& def = channels::vesperChannelDef();
    // An ASSERT, because front() and back() below must not run on an empty list.
    ASSERT_EQ (def.cabinetSlots.size(), 12u);
    EXPECT_EQ (*def.cabinetSlots.front().cabinetId, "top12-01-4x12-selfish-gene");
    EXPECT_EQ (*def.cabinetSlots.back().cabinetId, "top12-12-4x12-superstring");
}

TEST (Product, ProcessorsOfOneProductShareTheirUpdateStore)
{
    // A weak pointer watches the store without owning it, so the test itself cannot keep it alive.
    std::weak_ptr<prefs::UpdateStore> firstStore;
    {
        AmpProcessor a (vesperProduct());
        AmpProcessor b (vesperProduct());
        EXPECT_EQ (a.getUpdateStore(), b.getUpdateStore());
        firstStore = a.getUpdateStore();
        EXPECT_TRUE (a.getUpdateStore()->file.getFile().getFullPathName().endsWith ("Amps/Vesper Amp/update.settings"));
        EXPECT_EQ (a.getUpdateChecker().getThreadName(), "vesper-amp UpdateChecker");
        // Constructing a processor names the checker's thread but must not start it.
        EXPECT_FALSE (a.getUpdateChecker().isThreadRunning());
    }
    EXPECT_TRUE (firstStore.expired());
    AmpProcessor c (vesperProduct());
    EXPECT_NE (c.getUpdateStore(), nullptr);
}

TEST (SharedTables, ChoiceListsKeepTheirItemsAndOrder)
{
    EXPECT_EQ (factoryIrNames.size(), 31);
    EXPECT_EQ (factoryIrNames[0], "COOKIE MONSTER");
    EXPECT_EQ (factoryIrNames[30], "PULSAR BEAM");
    EXPECT_EQ (factoryIrNames.indexOf ("DARK MATTER"), 21);
    EXPECT_EQ (inputChannelKeys.indexOf ("both"), 2);
    // The lookup is case-sensitive: "both" is found at 2, "Both" gives -1.
    EXPECT_EQ (inputChannelKeys.indexOf ("Both"), -1);
    EXPECT_EQ (reverbTypeChoices.indexOf ("plate"), -1);
    EXPECT_EQ (reverbTypeChoices.indexOf ("Plate"), 3);
    EXPECT_EQ (slopeDbPerOctave[choiceIndex (4.0f, slopeChoices.size())], 48);
    EXPECT_EQ (delayDivisionChoices.size(), 13);

    // The number in the file name is not the row: row 21 is 02-dark-matter.wav.
    EXPECT_EQ (factoryIrRelativePath (21), "IRs/Nova 2x12/02-dark-matter.wav");
    EXPECT_EQ (factoryIrRelativePath (0), "IRs/Other/01-cookie-monster.wav");
    // Rows run from 0 to 30, so 31 is the first past the end, and -1 is what a failed indexOf
    // returns.
    EXPECT_EQ (factoryIrRow (31), nullptr);
    EXPECT_EQ (factoryIrRow (-1), nullptr);
    EXPECT_EQ (factoryIrRelativePath (31), "");
}

TEST (SharedTables, PaletteTintsHaveTheirAlphaBytes)
{
    EXPECT_EQ (violetWash.getAlpha(), 31);
    EXPECT_EQ (violetRule.getAlpha(), 61);
    EXPECT_EQ (keyLilac.getAlpha(), 217);
    EXPECT_EQ (keyLilacDim.getAlpha(), 115);
    // The alpha is the top byte of the ARGB value: 0x1f is 31, and 0xd9 below is 217.
    EXPECT_EQ (violetWash.getARGB(), 0x1f9778ffu);
    EXPECT_EQ (keyLilac.getARGB(), 0xd9c9b8f5u);
    EXPECT_EQ (tunerInk, keyInk);
    EXPECT_EQ (keyInk, ink);
    EXPECT_EQ (lilac.getARGB(), 0xffc9b8f5u);
    EXPECT_EQ (lavender.getARGB(), 0xffb9a6ffu);
}

TEST (SharedTables, KnobIdentifiersAreDistinctAndOrdered)
{
    // Identifiers count from 1 and the array from 0, so index 0 must hold knob_1.
    for (std::size_t k = 0; k < channelIds::knobIds.size(); ++k)
        EXPECT_EQ (channelIds::knobIds[k].toString(), "knob_" + juce::String (k + 1));
    EXPECT_EQ (settingsKeys::tuner_reference_hz.toString(), "tuner_reference_hz");
    EXPECT_EQ (consoleKeys::driveStepsChoices, juce::StringArray ({ "Smoothly", "In steps" }));
    EXPECT_EQ (presetIds::presetSound.toString(), "presetSound");
}
