/*
 * Tests how a channel's face is worked out from numbers and words alone, with no component built.
 * The word helpers classify the values of a device's switches; faceSwitches uses such values, or a
 * list of names, to give each switch its slots; layoutRow fits items into a row; and faceLayout
 * combines rows and slots into rectangles for knobs, switches, captions and the plate behind them.
 * toneCurve separately turns a knob's description into the points of a small curve. Most expected
 * numbers follow from one shared row, so a change to it moves many of them.
 */
#include "face/console/ChannelFace.h"
#include "face/console/ValueWords.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace meridian::face;

namespace
{
// Passes the fields in the order in which DeviceSwitch declares them; a change of that order has
// to be followed here.
DeviceSwitch switchOf (int param, const char* name, juce::StringArray values, bool hidden = false)
{
    return { param, name, std::move (values), hidden };
}

// The row runs from x = 100 to 600, so its centre is 350. Items are 80 wide and 100 apart, so n of
// them span (n - 1) * 100 + 80: five need 480 and fit, six need 580 and do not.
RowSpec packedRow()
{
    RowSpec row;
    row.x = 100.0f;
    row.y = 200.0f;
    row.width = 500.0f;
    row.height = 40.0f;
    row.pitch = 100.0f;
    row.itemSize = 80.0f;
    return row;
}
} // namespace

TEST (ChannelFace, ValueWords)
{
    // A space goes in where a capital follows a small letter, so a run of capitals stays whole.
    EXPECT_EQ (splitCamelCase ("VesperAmp"), "Vesper Amp");
    EXPECT_EQ (splitCamelCase ("ABC"), "ABC");
    EXPECT_EQ (splitCamelCase (""), "");
    // Surrounding spaces and case do not matter for the off words.
    EXPECT_TRUE (isOffWord (" Off "));
    EXPECT_TRUE (isOffWord ("no"));
    EXPECT_FALSE (isOffWord ("on"));
    // A switch word is a signed number or an on/off word. A number with a unit is not one, and
    // neither is blank text.
    for (auto [text, expected] : { std::pair { "+6", true }, { "ON", true }, { "-12.5", true }, { "6 dB", false }, { "", false }, { "  ", false } })
        EXPECT_EQ (isSwitchWord (text), expected) << text;
}

TEST (ChannelFace, RowKeepsWhatFitsAtItsSmallestScaleCentred)
{
    auto row = packedRow();
    row.minScale = 1.0f;
    const auto laid = layoutRow (row, 8); // 500 units hold five items of pitch 100 at scale 1
    ASSERT_EQ (laid.centres.size(), 5u);
    EXPECT_FLOAT_EQ (laid.scale, 1.0f);
    EXPECT_FLOAT_EQ (laid.centres[2].x, 350.0f); // the middle one at the row's centre
    EXPECT_FLOAT_EQ (laid.centres[0].x, 150.0f);
    EXPECT_FLOAT_EQ (laid.centres[0].y, 220.0f);

    row.minScale = 0.5f;
    // Eight items span 7 * 100 + 80 = 780. The scale of about 0.64 that fits them is above the
    // smallest allowed 0.5, so none is dropped.
    const auto shrunk = layoutRow (row, 8); // span 780 → scale 500/780
    ASSERT_EQ (shrunk.centres.size(), 8u);
    EXPECT_NEAR (shrunk.scale, 500.0f / 780.0f, 1e-6f);

    row.stretch = true;
    row.minScale = 1.0f;
    // Five items have their outer centres 400 apart. Three items over the same distance leave two
    // gaps of 200.
    const auto stretched = layoutRow (row, 3); // fits five: three spread over the five's span
    ASSERT_EQ (stretched.centres.size(), 3u);
    EXPECT_FLOAT_EQ (stretched.centres[1].x - stretched.centres[0].x, 200.0f);

    row.spread = true;
    row.minScale = 0.8f;
    // Spreading counts whole cells at the smallest scale instead of spans: each cell is 100 * 0.8
    // = 80 wide. The six that fit share the full 500, so a cell is 83.3 wide and the first centre
    // lies half a cell in, at about 141.7.
    const auto spread = layoutRow (row, 8); // 500 / 800 < 0.8 → floor(500 / 80) = 6 cells
    ASSERT_EQ (spread.centres.size(), 6u);
    EXPECT_FLOAT_EQ (spread.scale, 0.8f);
    EXPECT_NEAR (spread.centres[0].x, 100.0f + 500.0f / 12.0f, 1e-4f);

    // Without a pitch or without items there is nothing to place, and the result is an empty row.
    row.pitch = 0.0f;
    EXPECT_TRUE (layoutRow (row, 3).centres.empty());
    EXPECT_TRUE (layoutRow (packedRow(), 0).centres.empty());
}

// Without a list of names, each visible switch is placed by its values. An on/off pair takes one
// slot; other values take one slot each, like radio keys. Device slots start at 2, after the two
// cabinet filter keys.
TEST (ChannelFace, AutomaticSwitchAssignment)
{
    const auto onOff = faceSwitches ({ switchOf (0, "Boost", { "On", "Off" }) }, {}, 0);
    ASSERT_EQ (onOff.size(), 1u);
    // The third and fourth numbers are the indices of the on and the off value. Here "On" comes
    // first, so they are 0 and 1; a radio slot, as in the next case, has -1 for the second.
    EXPECT_EQ (onOff[0], (FaceSwitch { 2, 0, 0, 1, "Boost", "Boost", {}, false }));

    const auto numbers = faceSwitches ({ switchOf (1, "Mode", { "1", "2", "3" }) }, {}, 0);
    ASSERT_EQ (numbers.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (numbers[(size_t) i], (FaceSwitch { 2 + i, 1, i, -1, "Mode", juce::String (i + 1), "Mode", false }));

    const auto words = faceSwitches ({ switchOf (0, "Voice", { "Bright", "Dark" }) }, {}, 0);
    ASSERT_EQ (words.size(), 2u);
    EXPECT_EQ (words[0].label, "Bright");
    EXPECT_EQ (words[1].label, "Dark");
    EXPECT_TRUE (words[1].caption.isEmpty());

    const auto mixed = faceSwitches ({ switchOf (0, "Gain", { "Low", "+6" }) }, {}, 0);
    // When only some values are words, there is no shared caption and the name goes in front of
    // the value that needs it.
    EXPECT_EQ (mixed[1].label, "Gain +6");

    // a five-value switch after two slots finds no room; the next one still gets its slot
    const auto crowded = faceSwitches ({ switchOf (0, "A", { "x", "y" }), switchOf (1, "B", { "1", "2", "3", "4", "5" }),
                                         switchOf (1, "C", { "off", "on" }), switchOf (0, "H", { "off", "on" }, true) },
                                       {}, 0);
    // A takes slots 2 and 3. B would need 4 to 8 and is left out whole, not cut short. C then gets
    // slot 4, and H is hidden and takes none.
    ASSERT_EQ (crowded.size(), 3u);
    EXPECT_EQ (crowded[2].slot, 4);
    EXPECT_EQ (crowded[2].name, "C");
}

TEST (ChannelFace, NamedSwitchAssignment)
{
    const std::vector<juce::StringArray> names { { "Bright" }, { " boost ", "Deep" } };
    const std::vector<DeviceSwitch> switches { switchOf (0, "Boost", { "Off", "On" }), switchOf (1, "Bright", { "On", "Off" }) };

    // The last argument selects the device's list of names, and the slots follow the order of that
    // list, not of the switches: "Bright" is the second switch but gets the first slot.
    const auto first = faceSwitches (switches, names, 0);
    ASSERT_EQ (first.size(), 1u);
    EXPECT_EQ (first[0], (FaceSwitch { 2, 1, 0, 1, "Bright", "Bright", {}, false }));

    const auto later = faceSwitches (switches, names, 7); // the last list serves every later device
    ASSERT_EQ (later.size(), 2u);
    // Names are matched without regard to case and outer spaces, but the label keeps the text just
    // as the list has it.
    EXPECT_EQ (later[0], (FaceSwitch { 2, 0, 1, 0, "Boost", " boost ", {}, false }));
    // A name that matches no switch still holds its slot, with -1 for each index and the last
    // field set, so that later names do not move up.
    EXPECT_EQ (later[1], (FaceSwitch { 3, -1, -1, -1, {}, "Deep", {}, true }));
}

TEST (ChannelFace, LayoutPlacesKnobsSwitchesCaptionsAndPlate)
{
    ChannelFacePlaces places;
    places.knobRow = packedRow();
    places.knobSize = 60.0f;
    places.knobLabelY = 280.0f;
    places.switchRow = packedRow();
    places.switchRow.y = 400.0f;
    places.keys = { juce::Point<float> { 50.0f, 50.0f }, juce::Point<float> { 90.0f, 50.0f } };
    places.cabFilterWidth = 30.0f;
    places.upperTextY = 380.0f;
    places.lowerTextY = 460.0f;
    places.panelHeight = 50.0f;
    places.panelPadLeft = 4.0f;
    places.panelPadRight = 6.0f;

    FaceDevice device;
    device.knobNames = { "Bass", "Treble" };
    device.knobParamIds = { "k0", "k1" };
    const auto assignment = faceSwitches ({ switchOf (0, "Mode", { "1", "2", "3" }) }, {}, 0);
    const auto layout = faceLayout (places, device, assignment);

    ASSERT_EQ (layout.knobPlaces.size(), 2u);
    // Two knobs at pitch 100 around the centre 350 lie at 300 and 400. A knob of 60 centred on
    // (300, 220) starts at (270, 190).
    EXPECT_EQ (layout.knobPlaces[0].knob, (juce::Rectangle<float> { 270.0f, 190.0f, 60.0f, 60.0f }));
    EXPECT_EQ (layout.knobPlaces[1].label, (juce::Rectangle<float> { 350.0f + 4.0f, 271.0f, 92.0f, 28.0f }));
    EXPECT_EQ (layout.knobPlaces[1].paramId, "k1");
    EXPECT_TRUE (layout.knobPlaces[0].curve.empty());

    // Two cabinet keys come first, then the three radio slots, so a slot number from faceSwitches
    // is also an index into switchPlaces.
    ASSERT_EQ (layout.switchPlaces.size(), 5u);
    EXPECT_EQ (layout.firstDeviceSwitch, 2);
    EXPECT_EQ (layout.switchPlaces[0].bounds, (juce::Rectangle<float> { 35.0f, 33.0f, 30.0f, 34.0f }));
    EXPECT_EQ (layout.switchPlaces[1].text, "LPF");
    // Index 3 is the middle radio key, centred on (350, 420) with a side of 34. Its label is
    // centred on the same x and on lowerTextY.
    EXPECT_EQ (layout.switchPlaces[3].bounds, (juce::Rectangle<float> { 333.0f, 403.0f, 34.0f, 34.0f }));
    EXPECT_EQ (layout.switchPlaces[3].label, (juce::Rectangle<float> { 290.0f, 450.0f, 120.0f, 20.0f }));

    ASSERT_EQ (layout.captions.size(), 1u); // one caption over the three radio slots
    EXPECT_EQ (layout.captions[0].text, "Mode");
    // Three cells of pitch 100 around 350 run from 200 to 500. The plate below takes the same span
    // and adds the padding: 4 on the left and 6 on the right make 310 from x = 196.
    EXPECT_EQ (layout.captions[0].bounds, (juce::Rectangle<float> { 200.0f, 370.0f, 300.0f, 20.0f }));
    EXPECT_EQ (layout.panel, (juce::Rectangle<float> { 196.0f, 395.0f, 310.0f, 50.0f }));

    places.hasCabFilters = false;
    EXPECT_EQ (faceLayout (places, device, assignment).firstDeviceSwitch, 0);
    EXPECT_EQ (faceLayout (places, device, assignment), faceLayout (places, device, assignment));
}

TEST (ChannelFace, ToneCurves)
{
    ToneKnobDescription bell;
    bell.bands.push_back ({ 1, 1000.0, 1.0, 12.0, 0.0, 0.0 });
    const auto curve = toneCurve (bell);
    ASSERT_EQ (curve.size(), 40u);
    const auto peak = std::max_element (curve.begin(), curve.end()) - curve.begin();
    // The 40 points are spaced evenly in pitch from 30 Hz to 16 kHz, so the peak can only fall
    // near 1000 Hz: point 22 lies at about 1036 Hz, well within the tolerance.
    EXPECT_NEAR (30.0 * std::pow (533.3333, peak / 39.0), 1000.0, 120.0);
    // The curve is scaled to run from 0 to 1 whatever the gain of the band, so it shows a shape
    // and not decibels.
    EXPECT_FLOAT_EQ (*std::max_element (curve.begin(), curve.end()), 1.0f);
    EXPECT_FLOAT_EQ (*std::min_element (curve.begin(), curve.end()), 0.0f);

    EXPECT_NEAR (bandMagnitudeDb (bell.bands[0], 1000.0), 12.0, 1e-9);
    // Kind 0 is a low shelf: at 5 Hz, far below its corner, it reaches its full gain. Kind 2 in
    // the next check does the same far above.
    EXPECT_NEAR (bandMagnitudeDb ({ 0, 100.0, 0.707, -6.0, 0.0, 0.0 }, 5.0), -6.0, 0.05);
    EXPECT_NEAR (bandMagnitudeDb ({ 2, 100.0, 0.707, 0.0, 6.0, 0.0 }, 20000.0), 6.0, 0.05); // second gain wins
    // An unknown kind and a frequency of zero both count as a band that does nothing, exactly 0
    // dB.
    EXPECT_EQ (bandMagnitudeDb ({ 7, 100.0, 1.0, 6.0, 0.0, 0.0 }, 100.0), 0.0);
    EXPECT_EQ (bandMagnitudeDb ({ 1, 0.0, 1.0, 6.0, 0.0, 0.0 }, 100.0), 0.0);

    ToneKnobDescription cancelling;
    cancelling.bands = { { 1, 500.0, 2.0, 6.0, 0.0, 0.0 }, { 1, 500.0, 2.0, -6.0, 0.0, 0.0 } };
    // The two bands cancel, so there is no range to scale by, and the flat curve is put at half
    // height.
    EXPECT_EQ (toneCurve (cancelling), std::vector<float> (40, 0.5f));

    ToneKnobDescription swept; // no bands: the last step's sweep, rising from 20 Hz to 20 kHz
    // The first step is flat and would give 0.5 throughout; the rising result shows that the last
    // step is the one drawn.
    swept.steps.push_back ({ {}, { 0.0, 0.0 } });
    swept.steps.push_back ({ {}, { -10.0, 0.0, 10.0 } });
    const auto rising = toneCurve (swept);
    ASSERT_EQ (rising.size(), 40u);
    EXPECT_TRUE (std::is_sorted (rising.begin(), rising.end()));
    EXPECT_FLOAT_EQ (rising.front(), 0.0f);
    EXPECT_FLOAT_EQ (rising.back(), 1.0f);

    EXPECT_TRUE (toneCurve ({}).empty());
}
