/*
 * Steps a level meter by hand: a test gives it a source function, calls timerCallback() itself
 * instead of waiting for the timer, then reads the level, the repaint count or painted pixels.
 * Levels are in dB, from -60 at the foot of the scale to 6 at full scale, with -90 for silence.
 * The painting tests tick once before they draw, so that the meter has taken its level from the
 * source.
 */
#include "face/widgets/SegmentMeter.h"
#include "tests/support/FaceKit.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace meridian;

const juce::Colour ground { 0xff101018u };

TEST (SegmentMeter, RisesAtOnceAndFallsToTheBottomIn47Ticks)
{
    float source = 0.0f;
    // The source is captured by reference, so a new value assigned to it is what the next tick
    // reads.
    face::SegmentMeter meter ([&] { return source; });
    EXPECT_TRUE (meter.isTimerRunning()) << "polls from construction";
    // Both flags start true, so the check holds only if the meter clears the two of them.
    bool clicks = true, childClicks = true;
    meter.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks) << "lets clicks through";
    meter.timerCallback();
    EXPECT_FLOAT_EQ (meter.shownLevel(), 0.0f);

    source = -90.0f;
    int ticks = 0;
    // The bound of 100 ends the loop for a meter that stops falling; the count of 47 then fails
    // instead of the test hanging.
    while (meter.shownLevel() > -60.0f && ticks < 100)
    {
        meter.timerCallback();
        ++ticks;
    }
    EXPECT_EQ (ticks, 47);
}

TEST (SegmentMeter, SteadySourceCausesNoRepaint)
{
    float source = -12.0f;
    face::SegmentMeter meter ([&] { return source; });
    meter.timerCallback();
    const int first = meter.repaintsAsked();
    EXPECT_EQ (first, 1);
    for (int i = 0; i < 60; ++i)
        meter.timerCallback();
    EXPECT_EQ (meter.repaintsAsked(), first);
    source = -12.04f;
    meter.timerCallback();
    EXPECT_EQ (meter.repaintsAsked(), first) << "within 0.05 dB";
}

TEST (SegmentMeter, EmptyOrBrokenSourcesReadAsSilence)
{
    face::SegmentMeter empty (nullptr);
    empty.timerCallback();
    EXPECT_FLOAT_EQ (empty.shownLevel(), -90.0f);
    // Silence is already the state before the first tick, so reading it changes nothing and asks
    // for no repaint.
    EXPECT_EQ (empty.repaintsAsked(), 0);

    float source = std::numeric_limits<float>::quiet_NaN();
    face::SegmentMeter broken ([&] { return source; });
    broken.timerCallback();
    EXPECT_FLOAT_EQ (broken.shownLevel(), -90.0f);
    source = std::numeric_limits<float>::infinity();
    broken.timerCallback();
    EXPECT_FLOAT_EQ (broken.shownLevel(), 6.0f) << "full scale";
    // An infinity kept as the shown level could never fall, so coming down from 6 proves that the
    // clamped value was stored.
    source = -90.0f;
    for (int i = 0; i < 60; ++i)
        broken.timerCallback();
    EXPECT_LT (broken.shownLevel(), -60.0f) << "and falls again";
}

TEST (SegmentMeter, MinusTwentySevenLightsHalfTheColumnInItsColours)
{
    face::SegmentMeter meter ([] { return -27.0f; });
    meter.setBounds (0, 0, 40, 288); // 260 units of column: 10 a segment
    meter.timerCallback();
    // -27 dB lies (-27 + 60) / 66 = 0.5 up the scale: 13 of 26 segments, counted from 1 at the
    // foot.
    for (int i = 1; i <= face::SegmentMeter::segmentCount; ++i)
        EXPECT_EQ (meter.isSegmentLit (i), i <= 13) << i;

    struct Case { int segment; juce::Colour colour; };
    const Case cases[] = {
        { 1, juce::Colour (0xff9778ffu) }, { 21, juce::Colour (0xff9778ffu) }, { 22, juce::Colour (0xffff8a3du) },
        { 24, juce::Colour (0xffff8a3du) }, { 25, juce::Colour (0xffff4646u) }, { 26, juce::Colour (0xffff4646u) },
    };
    // Sampled at segment middles, the colour changes between 20.5 / 26 = 0.79 and 21.5 / 26 =
    // 0.83, and again between 0.90 and 0.94.
    for (const auto& c : cases)
        EXPECT_EQ (face::SegmentMeter::colourAt ((c.segment - 0.5f) / 26.0f), c.colour) << c.segment;

    const auto image = test::paintComponent (meter, 2.0f, ground);
    test::shotIfAsked (image, "segment-meter@2x");
    // Segment i's middle: y = 14 + 260 - 10 i + 1.5 + 3.5.
    const auto middle = [] (int i) { return 2 * (279 - 10 * i); };
    EXPECT_EQ (image.getPixelAt (40, middle (13)), juce::Colour (0xff9778ffu));
    // Unlit segments are painted at a tenth of their own colour's opacity; the tolerance of 1
    // allows for rounding in the blend.
    EXPECT_LE (test::colourDistance (image.getPixelAt (40, middle (14)), ground.overlaidWith (juce::Colour (0xff9778ffu).withAlpha (0.1f))), 1);
    EXPECT_LE (test::colourDistance (image.getPixelAt (40, middle (26)), ground.overlaidWith (juce::Colour (0xffff4646u).withAlpha (0.1f))), 1);
}

TEST (SegmentMeter, DotModeDrawsOnlyTheLitDots)
{
    face::SegmentMeter meter ([] { return -27.0f; });
    meter.setBounds (0, 0, 20, 200);
    meter.dotCount = 10;
    meter.dotSize = 8.0f;
    meter.timerCallback();
    const auto image = test::paintComponent (meter, 1.0f, ground);
    test::shotIfAsked (image, "segment-meter-dots");
    // f = 0.5 lights dots 0 … 4, centres at y = 190 … 110.
    EXPECT_EQ (image.getPixelAt (10, 110), juce::Colour (0xff9778ffu));
    // Dot 5 would be centred at y = 90 and cover 86 to 94, so this area would catch it.
    EXPECT_EQ (test::inkCount (image, ground, 20, { 0, 0, 20, 96 }), 0) << "dim dots are not drawn";
    // Dot 4 covers 106 to 114, so ink in rows 102 to 105 can only be its glow.
    EXPECT_GT (test::inkCount (image, ground, 20, { 0, 102, 20, 4 }), 0) << "the top lit dot glows past its edge";

    const auto twice = test::paintComponent (meter, 2.0f, ground);
    test::shotIfAsked (twice, "segment-meter-dots@2x");
    EXPECT_EQ (twice.getPixelAt (20, 220), juce::Colour (0xff9778ffu));
    EXPECT_EQ (test::inkCount (twice, ground, 20, { 0, 0, 40, 192 }), 0);
}
} // namespace
