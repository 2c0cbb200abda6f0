/*
 * Drives a value fader without a window: the mouse handlers are called directly, and the component
 * is painted into an image whose pixels are read back. The numbers rest on a length of 300, where
 * a margin of 26 at both ends leaves 248 of travel, so a value v sits at 274 - 248v, or at 26 +
 * 248v when the fader lies flat. The rig's callbacks append to two lists, and the change list is
 * cleared between gestures to look at one alone.
 */
#include "face/art/ArtFiles.h"
#include "face/widgets/ColumnFader.h"
#include "tests/support/FaceKit.h"
#include "tests/support/GeneratedCockpitArt.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
using namespace meridian;

const juce::Colour ground { 0xff101018u };

// The fader is built from art, so art has to be declared before it: members are initialised in the
// order of their declaration. It stays a null image, which gives the grey fallback cap.
struct Rig
{
    explicit Rig (int width = 40, int height = 300, bool horizontal = false) : fader (art)
    {
        fader.horizontal = horizontal;
        fader.capWidth = 6.0f; // a slim cap leaves the scale's column clear
        fader.setBounds (0, 0, width, height);
        fader.onGestureStart = [this] { events.push_back ("start"); };
        fader.onGestureEnd = [this] { events.push_back ("end"); };
        fader.onChange = [this] (float v) { changes.push_back (v); };
    }
    juce::Image art;
    face::ColumnFader fader;
    std::vector<std::string> events;
    std::vector<float> changes;
};

// Art whose opaque part is 100 × 40, on clear ground.
juce::Image capArt()
{
    juce::Image image (juce::Image::ARGB, 120, 60, true);
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xffd0d0e0u));
    g.fillRect (10, 10, 100, 40);
    return image;
}

// The rows holding ink in one column of an image painted over the ground.
std::vector<int> tickRows (const juce::Image& image, int x)
{
    std::vector<int> rows;
    for (int y = 0; y < image.getHeight(); ++y)
        if (test::colourDistance (image.getPixelAt (x, y), ground) > 60)
            rows.push_back (y);
    return rows;
}

TEST (ColumnFader, DefaultGeometryPutsTheCapAndTheTicksWhereTheScaleSays)
{
    Rig rig;
    // At the starting value of one half the cap lies at 274 - 0.5 × 248 = 150. Tick i of 10 lies
    // at 274 - 24.8i, and its top edge is 0.8 above that, half its thickness.
    const auto l = rig.fader.layout();
    EXPECT_FLOAT_EQ (l.margin, 26.0f);
    EXPECT_FLOAT_EQ (l.lowerEnd, 274.0f);
    EXPECT_FLOAT_EQ (l.travel, 248.0f);
    EXPECT_FLOAT_EQ (l.capCentre.y, 150.0f);
    EXPECT_FLOAT_EQ (l.capCentre.x, 20.0f);
    EXPECT_FLOAT_EQ (l.tickY (0, 10) - 0.8f, 273.2f);
    EXPECT_FLOAT_EQ (l.tickY (10, 10) - 0.8f, 25.2f);

    // Painted at scale 2: a short tick starts at x = 2 × (40 - 6 - 7) = 54, the highlighted one at 44.
    const auto image = test::paintComponent (rig.fader, 2.0f, ground);
    test::shotIfAsked (image, "column-fader@2x");
    // Column 60 crosses short and long ticks alike. Column 47 lies between the long tick's start
    // at 44 and the short ones' at 54, and clears the cap, whose 6 units about x = 20 end at pixel
    // 46.
    const auto shortTicks = tickRows (image, 60);
    const auto longTicks = tickRows (image, 47);
    ASSERT_FALSE (shortTicks.empty());
    EXPECT_NEAR (shortTicks.front(), 51, 1) << "the top tick spans 25.2 … 26.8";
    EXPECT_NEAR (shortTicks.back(), 548, 1) << "the bottom tick spans 273.2 … 274.8";
    ASSERT_FALSE (longTicks.empty());
    const float fifth = 2.0f * (274.0f - 5.0f * 24.8f);
    EXPECT_GE (longTicks.front(), (int) fifth - 2);
    EXPECT_LE (longTicks.back(), (int) fifth + 2) << "only tick 5 is long";
    EXPECT_EQ (image.getPixelAt (40, 300), juce::Colours::grey) << "no art: the grey cap at 150";
}

TEST (ColumnFader, FlattenedCapTakesItsMarginFromTheArt)
{
    const auto art = capArt();
    face::ColumnFader fader (art);
    fader.setBounds (0, 0, 40, 300);
    // At 60 wide the opaque 100 × 40 becomes 24 high, and 12 once flattened by half; the margin of
    // 9 is half of that plus 3.
    fader.capWidth = 60.0f;
    fader.capHeightScale = 0.5f;
    EXPECT_FLOAT_EQ (fader.layout().margin, 9.0f);
    fader.capHeightScale = 1.0f;
    EXPECT_FLOAT_EQ (fader.layout().margin, 26.0f);

    const juce::Image none;
    face::ColumnFader bare (none);
    bare.setBounds (0, 0, 40, 300);
    bare.capHeightScale = 0.5f;
    EXPECT_FLOAT_EQ (bare.layout().margin, 26.0f) << "without art the margin stays 26";

    fader.capWidth = 30.0f;
    fader.setValue (1.0f);
    const auto image = test::paintComponent (fader, 1.0f, ground);
    EXPECT_EQ (image.getPixelAt (20, 26), juce::Colour (0xffd0d0e0u)) << "the art is the cap";
}

TEST (ColumnFader, PressFarFromTheCapJumpsAndNearItHolds)
{
    Rig rig;
    // The press is 10 below the cap's centre, close enough to take hold without moving it. The
    // drag counts from the press: 160 to 98 adds 62 / 248 = 0.25 to 0.5. Reading 98 as a place on
    // the scale would give about 0.71.
    rig.fader.mouseDown (test::mouseAt (rig.fader, { 20.0f, 160.0f }));
    EXPECT_TRUE (rig.changes.empty());
    rig.fader.mouseDrag (test::mouseAt (rig.fader, { 20.0f, 160.0f }).withNewPosition (juce::Point<float> (20.0f, 98.0f)));
    EXPECT_FLOAT_EQ (rig.fader.getValue(), 0.75f) << "up by 62 of 248";
    rig.fader.mouseUp (test::mouseAt (rig.fader, { 20.0f, 98.0f }));

    rig.changes.clear();
    // The cap is now at 274 - 0.75 × 248 = 88, so this press is 186 away from it and changes the
    // value at once, before a drag.
    rig.fader.mouseDown (test::mouseAt (rig.fader, { 20.0f, 274.0f }));
    ASSERT_EQ (rig.changes.size(), 1u);
    EXPECT_FLOAT_EQ (rig.changes[0], 0.0f);
    rig.fader.mouseUp (test::mouseAt (rig.fader, { 20.0f, 274.0f }));
    EXPECT_EQ (rig.events, (std::vector<std::string> { "start", "end", "start", "end" }));

    rig.changes.clear();
    rig.fader.defaultValue = 0.5f;
    rig.fader.mouseDoubleClick (test::mouseAt (rig.fader, { 20.0f, 274.0f }, {}, 2));
    EXPECT_EQ (rig.changes, std::vector<float> { 0.5f });
}

TEST (ColumnFader, HorizontalFaderRisesToTheRight)
{
    Rig rig (300, 40, true);
    rig.fader.mouseDown (test::mouseAt (rig.fader, { 150.0f, 20.0f }));
    rig.fader.mouseDrag (test::mouseAt (rig.fader, { 150.0f, 20.0f }).withNewPosition (juce::Point<float> (212.0f, 20.0f)));
    EXPECT_FLOAT_EQ (rig.fader.getValue(), 0.75f);

    rig.fader.setValue (1.0f);
    const auto image = test::paintComponent (rig.fader, 1.0f, ground);
    test::shotIfAsked (image, "column-fader-horizontal");
    // The grey cap stands 26 from the right edge.
    EXPECT_EQ (image.getPixelAt (274, 20), juce::Colours::grey);
    EXPECT_NE (image.getPixelAt (266, 20), juce::Colours::grey);
    EXPECT_NE (image.getPixelAt (282, 20), juce::Colours::grey);
    // The ticks now stand under the groove, tick 0 at the left end (x 25.2 … 26.8).
    EXPECT_GT (test::colourDistance (image.getPixelAt (26, 30), ground), 60);
}

TEST (ColumnFader, NoTravelIgnoresTheMouseAndZeroTicksDrawsOne)
{
    // Height 52 is exactly two margins, so the travel is 0 and a pointer position cannot be
    // divided by it; at 30 the margins overlap. The gesture callbacks must stay silent there as
    // well as onChange. With travel, the press at y = 2 is 148 above the cap and jumps.
    struct Case { const char* name; int height; int tickCount; bool mouse; };
    const Case cases[] = {
        { "no travel", 52, 10, false },
        { "shorter than two margins", 30, 10, false },
        { "tickCount 0", 300, 0, true },
        { "tickCount -1", 300, -1, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig (40, c.height);
        rig.fader.tickCount = c.tickCount;
        rig.fader.mouseDown (test::mouseAt (rig.fader, { 20.0f, 2.0f }));
        rig.fader.mouseDrag (test::mouseAt (rig.fader, { 20.0f, 2.0f }).withNewPosition (juce::Point<float> (20.0f, 0.0f)));
        rig.fader.mouseUp (test::mouseAt (rig.fader, { 20.0f, 0.0f }));
        EXPECT_EQ (rig.changes.empty(), ! c.mouse);
        EXPECT_EQ (rig.events.empty(), ! c.mouse);

        const auto image = test::paintComponent (rig.fader, 2.0f, ground);
        const auto rows = tickRows (image, 60);
        if (c.tickCount < 0)
        {
            EXPECT_TRUE (rows.empty()) << "no scale";
            continue;
        }
        ASSERT_FALSE (rows.empty());
        // A tick 1.6 thick covers about 3.2 rows at scale 2, hence the limit of 4. Without travel
        // the eleven ticks must fall on the same rows.
        EXPECT_LE (rows.back() - rows.front(), 4) << "one tick, at the lower end";
    }
}

TEST (ColumnFader, NonFiniteValuesAreIgnored)
{
    Rig rig;
    // Starting from 0.2 shows up a clamp as well as a reset: a clamped infinity would read 1 or 0,
    // and the starting value is 0.5.
    rig.fader.setValue (0.2f);
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() })
        rig.fader.setValue (bad);
    EXPECT_FLOAT_EQ (rig.fader.getValue(), 0.2f);
}
} // namespace

namespace
{
juce::Image generatedSprite (const char* name)
{
    juce::MemoryBlock bytes;
    juce::File (VESPER_BINARY_DIR).getChildFile ("Factory/Faces/VesperAmp").getChildFile (name).loadFileAsData (bytes);
    return meridian::face::decodeArt (bytes.getData(), bytes.getSize(), name);
}

TEST (ColumnFader, DrawsTheGeneratedCapSprite)
{
    VESPER_REQUIRE_GENERATED_ART();
    const auto cap = generatedSprite ("fader-cap.webp");
    ASSERT_TRUE (cap.isValid()) << "fader-cap.webp";
    meridian::face::ColumnFader fader (cap);
    fader.setBounds (0, 0, 40, 300);
    fader.glowColour = juce::Colour (0xff9778ffu);
    const auto image = meridian::test::paintComponent (fader, 2.0f, ground);
    meridian::test::shotIfAsked (image, "column-fader-sprite@2x");
    // The strip covers x = 8 to 12 in units, inside the 32-wide cap but left of the centre line
    // and of the ticks, which start at 22 or further right, so the ink found is the cap's.
    const auto capRows = meridian::test::inkRows (image, ground, 60, { 16, 0, 8, 600 });
    ASSERT_FALSE (capRows.empty());
    // The sprite's opaque part is 32 wide here, and keeps its shape: about 123 tall, centred on 150.
    EXPECT_NEAR ((capRows.first + capRows.last) / 2, 300, 4);
    EXPECT_GT (capRows.last - capRows.first, 2 * 100);
    EXPECT_NE (image.getPixelAt (40, 300), juce::Colours::grey);
}
} // namespace
