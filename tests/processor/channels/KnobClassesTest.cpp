/*
 * Checks how knob records are sorted into index lists, and which labels and parameter ids a
 * channel offers when it has no knob records. The first test feeds hand-made records to
 * classifyKnobs(); the second compares a bass and a guitar processor.
 */
#include "processor/AmpProcessor.h"
#include "processor/channels/ChannelEngine.h"
#include "processor/channels/KnobClasses.h"
#include "resources/ParameterIds.h"

#include <gtest/gtest.h>

using namespace meridian;
using channels::classifyKnobs;

namespace
{
CatalogueDevice::Knob dial (const char* label, int sweep)
{
    CatalogueDevice::Knob knob;
    knob.label = label;
    knob.sweep = sweep;
    return knob;
}

// Builds on dial() and adds three positions. Sections can belong to the positions or to the knob
// itself, and the two flags are set apart because the sorting treats them differently.
CatalogueDevice::Knob stepped (const char* label, int sweep, bool positionSections, double firstNumber, bool ownSections = false)
{
    auto knob = dial (label, sweep);
    knob.positions = { "a", "b", "c" };
    knob.positionHasSections = positionSections;
    knob.firstPositionNumber = firstNumber;
    knob.hasSections = ownSections;
    return knob;
}
} // namespace

TEST (KnobClasses, EachRecordGoesToItsListOrNowhere)
{
    // The lists hold indexes into records, not labels: Gain, Voice, Drive gives numbered 0 and 2
    // and sectioned 1. In the Lo, Hi, Mid row, Lo starts at 0.2 and becomes firstPositive 0; Hi
    // also starts above zero but comes later and is dropped; Mid starts at 0 and has a scale, so
    // it is numbered.
    const struct
    {
        const char* name;
        std::vector<CatalogueDevice::Knob> records;
        std::vector<int> numbered, sectioned;
        int firstPositive;
    } cases[] {
        { "nothing", {}, {}, {}, -1 },
        { "Gain, Voice with a sectioned position, Drive", { dial ("Gain", 10), stepped ("Voice", 0, true, 0.0), dial ("Drive", 10) }, { 0, 2 }, { 1 }, -1 },
        { "stepped without sections go nowhere", { stepped ("A", 0, false, 0.0), stepped ("B", 0, false, 0.0) }, {}, {}, -1 },
        { "a dial without a scale goes nowhere", { dial ("Flat", 0) }, {}, {}, -1 },
        { "the first positive start is kept once and joins no list",
          { stepped ("Lo", 5, true, 0.2), stepped ("Hi", 5, true, 0.5), stepped ("Mid", 5, true, 0.0) }, { 2 }, {}, 0 },
        { "own sections keep a positive start out of firstPositive", { stepped ("Shape", 4, false, 0.3, true) }, { 0 }, {}, -1 },
    };
    for (const auto& c : cases)
    {
        const auto classes = classifyKnobs (c.records);
        EXPECT_EQ (classes.numbered, c.numbered) << c.name;
        EXPECT_EQ (classes.sectioned, c.sectioned) << c.name;
        EXPECT_EQ (classes.firstPositive, c.firstPositive) << c.name;
    }
}

TEST (KnobClasses, ABassChannelWithoutKnobRecordsPlaysTheEqualiserBands)
{
    // The lambda is called at once, so the product can be const although its kind is changed after
    // copying the standard one.
    const Product bass = []
    {
        Product p = vesperProduct();
        p.kind = EditionKind::bass;
        return p;
    }();
    AmpProcessor bassProcessor (bass), guitarProcessor (vesperProduct());
    auto& b = dynamic_cast<channels::Engine&> (*bassProcessor.getEngine()).channels;
    auto& g = dynamic_cast<channels::Engine&> (*guitarProcessor.getEngine()).channels;
    for (int c = 0; c < b.numChannels(); ++c)
    {
        if (! b.knobRecords (c).empty())
            continue; // a device is installed for this channel on this machine
        EXPECT_EQ (b.knobLabels (c), (juce::StringArray { "Bass", "Middle", "Treble" }));
        const char* expected[] { ids::preampEqLoDb, ids::preampEqBandDb[0], ids::preampEqHiDb, "", "" };
        // Runs from -1 to 4 to pass both ends of the three knobs: 0, 1 and 2 map to the low, first
        // middle and high bands, and the rest give an empty id.
        for (int k = -1; k < 5; ++k)
        {
            EXPECT_EQ (b.knobParamId (c, k), juce::String (k < 0 ? "" : expected[k])) << k;
            EXPECT_EQ (b.measurementParamId (c, k), juce::String()) << k;
        }
        // The guitar edition has no knobs without a device and never a measurement id.
        EXPECT_TRUE (g.knobLabels (c).isEmpty());
        EXPECT_EQ (g.knobParamId (c, 0), juce::String());
        EXPECT_EQ (g.measurementParamId (c, 0), juce::String());
    }
    EXPECT_FALSE (b.rememberedIds.contains (ids::preampKnobs[0]));
    EXPECT_TRUE (b.knobIds.contains (ids::preampEqLoDb));
}
