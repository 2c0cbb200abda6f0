/*
 * Checks the functions that turn rectangles, points, rings, colours and parameters into JSON
 * values for the web face. Most results are compared as written text, so the order of members and
 * the spelling of numbers count as well as the values.
 */
#include "face/export/WebShapes.h"

#include "resources/Palette.h"
#include "tests/support/ParameterHost.h"

#include <gtest/gtest.h>

using namespace meridian;
using namespace meridian::face;

namespace
{
// Writes everything on one line with up to 15 decimal places, so that a float's widened value
// shows instead of a rounded one.
juce::String text (const juce::var& value) { return juce::JSON::toString (value, true, 15); }
} // namespace

TEST (WebShapes, NumbersAreWhatTheJsonWriterWritesForWidenedFloats)
{
    // Pinned to what JUCE 7.0.5's writer gives at 15 decimal places: 16 significant digits of the
    // float's double value.
    EXPECT_EQ (text (rectJson ({ 0.04f, 1.5f, 1672.0f, 941.0f })), R"({"x": 0.03999999910593033, "y": 1.5, "w": 1672.0, "h": 941.0})");
    // 0.1f has no exact binary form, so its double value shows extra digits; -2 is exact and stays
    // short.
    EXPECT_EQ (text (pointJson ({ 0.1f, -2.0f })), R"({"x": 0.1000000014901161, "y": -2.0})");
    EXPECT_EQ (text (ringJson ({ 0.25f, 0.5f, 0.07f })), R"({"inner": 0.25, "outer": 0.5, "width": 0.07000000029802322})");
    EXPECT_EQ (text (rectsJson ({})), "[]");
    EXPECT_EQ (text (pointsJson ({ { 1.0f, 2.0f } })), R"([{"x": 1.0, "y": 2.0}])");
}

TEST (WebShapes, Colours)
{
    // JUCE keeps alpha in the top byte, while the text has it last, as in CSS: 0xff9778ff becomes
    // 9778ff and then ff.
    EXPECT_EQ (colourJson (juce::Colour (0xff9778ffu)).toString(), "#9778ffff");
    // 0.35 × 255 is 89.25, and 89 is 59 in hex.
    EXPECT_EQ (colourJson (withAlphaByte (lavender, 0.35f)).toString(), "#b9a6ff59");
    // Leading zeros have to stay, or the eight digits would shift and be read as another colour.
    EXPECT_EQ (colourJson (juce::Colour (0x05000a0bu)).toString(), "#000a0b05");

    const auto look = lookJson ({});
    EXPECT_EQ (look["tuner"]["idle"].toString(), "#b9a6ff59");
    EXPECT_EQ (look["tuner"]["quiet"].toString(), "#b9a6ffcc");
    EXPECT_EQ (look["tuner"]["numbers"].toString(), "#b9a6ff99");
    EXPECT_EQ (look["labelLilac"].toString(), "#c9b8f5ff");
    EXPECT_EQ (look["ink"]["words"].toString(), "#c9b8f5ff");
    EXPECT_DOUBLE_EQ ((double) look["keyTracking"], 0.03999999910593033);
    EXPECT_DOUBLE_EQ ((double) look["labelPx"]["px16"], 26.125001907348633);
    const juce::StringArray order { "drivePointer", "tonePointer", "pointerColour", "pointerGlow", "handLight",
                                    "ink", "labelLilac", "labelPx", "keyTracking", "tuner" };
    const auto& members = look.getDynamicObject()->getProperties();
    // Stops here on a wrong count, so the loop compares names pair by pair.
    ASSERT_EQ (members.size(), order.size());
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ (members.getName (i).toString(), order[i]);
}

TEST (WebShapes, SpringRiseTimes)
{
    EXPECT_GT (springRiseSeconds (0.0f, 30.0f), 5.0f); // never moves: stops at 5 s, just above it
    // The upper bound allows one step of 1/60 s past the 5 s stop.
    EXPECT_LT (springRiseSeconds (0.0f, 30.0f), 5.0f + 1.0f / 60.0f);
    const auto emblem = springRiseSeconds (220.0f, 30.0f);
    EXPECT_GT (emblem, 0.1f);
    EXPECT_LT (emblem, 0.5f);
    // With a mass of 1 the damping ratio is damping / (2 × √stiffness): 60 / (2 × 30) = 1 here,
    // and 30 / (2 × 14.8) ≈ 1.01 for the spring above.
    EXPECT_LT (springRiseSeconds (900.0f, 60.0f), emblem); // stiffer and as damped: faster
}

TEST (WebShapes, ParametersCarryTheirRangeWhenTheTreeHasThem)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "out_boost", 1 }, "Boost",
                                                             juce::NormalisableRange<float> (-3.0f, 9.0f), 6.0f));
    vesper::test::ParameterHost host (std::move (layout));
    auto& state = host.parameters;

    EXPECT_EQ (text (paramJson (state, "out_boost", 1.5f)), R"({"param": "out_boost", "value": 1.5, "min": -3.0, "max": 9.0})");
    // An id the tree does not hold is no error: min and max are left out and the value passed in
    // is kept.
    EXPECT_EQ (text (paramJson (state, "nothing", 0.5f)), R"({"param": "nothing", "value": 0.5})");
    EXPECT_DOUBLE_EQ ((double) boostLevelJson (state)["default"], 6.0);
    // The levels run from the parameter's minimum to its maximum in steps of 3.
    EXPECT_EQ (text (boostLevelJson (state)["levels"]), "[-3, 0, 3, 6, 9]");

    vesper::test::ParameterHost bare ({});
    // With no such parameter in the tree the default falls back to 3.
    EXPECT_DOUBLE_EQ ((double) boostLevelJson (bare.parameters)["default"], 3.0);
}
