/*
 * Exercises a text legend made of a label, a value and an optional dot, by sending it mouse events
 * directly and by measuring the ink it paints. The input tests follow a press through to either a
 * click or an adjusting gesture, and a wheel turn to either the legend or its parent. The drawing
 * tests compare layout widths with painted columns and rows. The flash test uses two kinds of
 * time: a hand-moved clock decides how the text looks, while a real timer delivers the late
 * repaint.
 */
#include "face/widgets/Legend.h"
#include "tests/support/BlockDevices.h"
#include "tests/support/FaceKit.h"
#include "tests/support/RepaintCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using namespace meridian;
using test::mouseAt;

// Counts what the legend reports. The callbacks capture this, so the rig must not be moved.
// Without onAdjust the legend is a plain button, which the wheel test relies on.
struct LegendRig
{
    face::Legend legend { 21.2265625f };
    std::vector<float> adjustments;
    int clicks = 0, starts = 0, ends = 0;

    explicit LegendRig (bool adjustable = true)
    {
        legend.setBounds (0, 0, 200, 30);
        legend.label = "Delay";
        legend.value = "1/8";
        legend.onClick = [this] { ++clicks; };
        legend.onGestureStart = [this] { ++starts; };
        legend.onGestureEnd = [this] { ++ends; };
        if (adjustable)
            legend.onAdjust = [this] (float amount) { adjustments.push_back (amount); };
    }

    // Moves one pixel per event from y = 15, as a slow hand would, so the drag threshold is
    // crossed at an exact step. Positive is downwards; zero sends a press and a release with no
    // drag between.
    void dragBy (int pixels)
    {
        legend.mouseDown (mouseAt (legend, { 50, 15 }));
        for (int step = 1; step <= std::abs (pixels); ++step)
            legend.mouseDrag (mouseAt (legend, { 50, 15.0f + (float) (pixels > 0 ? step : -step) }));
        legend.mouseUp (mouseAt (legend, { 50, 15.0f + (float) pixels }));
    }

    // Compares the sum, so a test doesn't depend on how many callbacks the movement was split
    // into.
    float adjusted() const
    {
        float sum = 0.0f;
        for (auto a : adjustments)
            sum += a;
        return sum;
    }
};

TEST (Legend, ThreePixelsIsAClickAndFourADrag)
{
    struct Case { int pixels; int clicks; int gestures; float adjusted; };
    // The four pixels that turn a press into a drag adjust nothing: 10 up gives 10 - 4 = 6, and
    // exactly 4 gives a gesture with no amount. Up is positive.
    const Case cases[] = { { 3, 1, 0, 0.0f }, { -3, 1, 0, 0.0f }, { 4, 0, 1, 0.0f }, { -4, 0, 1, 0.0f },
                           { -10, 0, 1, 6.0f }, { 10, 0, 1, -6.0f } };
    for (const auto& c : cases)
    {
        LegendRig rig;
        rig.dragBy (c.pixels);
        EXPECT_EQ (rig.clicks, c.clicks) << c.pixels;
        EXPECT_EQ (rig.starts, c.gestures) << c.pixels;
        EXPECT_EQ (rig.ends, c.gestures) << c.pixels;
        EXPECT_FLOAT_EQ (rig.adjusted(), c.adjusted) << c.pixels;
        EXPECT_FALSE (rig.legend.isDragging());
    }

    LegendRig outside; // a release outside the bounds is no click
    outside.legend.mouseDown (mouseAt (outside.legend, { 50, 15 }));
    outside.legend.mouseUp (mouseAt (outside.legend, { 250, 15 }));
    EXPECT_EQ (outside.clicks, 0);
}

// Stands in as the parent and swallows the wheel events that a legend passes on, counting them.
struct WheelCatcher : juce::Component
{
    int wheels = 0;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
};

TEST (Legend, TheWheelAdjustsOrGoesOnToTheParent)
{
    struct Case { bool adjustable; float delta; bool reversed; int parentWheels; float adjusted; };
    // A delta of 0.25 adjusts by 10, and the reversed flag flips the sign. A zero delta goes to
    // the parent even when the legend is adjustable, as does any turn when it is not.
    const Case cases[] = { { true, 0.25f, false, 0, 10.0f }, { true, 0.25f, true, 0, -10.0f },
                           { true, 0.0f, false, 1, 0.0f }, { false, 0.25f, false, 1, 0.0f } };
    for (const auto& c : cases)
    {
        WheelCatcher parent;
        LegendRig rig (c.adjustable);
        parent.addAndMakeVisible (rig.legend);
        const juce::MouseWheelDetails wheel { 0.0f, c.delta, c.reversed, false, false };
        rig.legend.mouseWheelMove (mouseAt (rig.legend, { 50, 15 }, {}), wheel);
        EXPECT_EQ (parent.wheels, c.parentWheels) << c.adjustable << c.delta;
        EXPECT_FLOAT_EQ (rig.adjusted(), c.adjusted);
        // A turn the legend uses opens its own gesture; one handed to the parent must open none.
        EXPECT_EQ (rig.starts, c.parentWheels == 0 ? 1 : 0);
        parent.removeChildComponent (&rig.legend);
    }
}

TEST (Legend, LayoutAddsTheGapOnlyBetweenTwoPartsAndTheDotsRoom)
{
    LegendRig rig;
    const auto both = rig.legend.layout();
    EXPECT_EQ (both.labelText, "DELAY");
    EXPECT_EQ (both.valueText, "1/8");
    EXPECT_FLOAT_EQ (both.gap, 14.0f);
    EXPECT_FLOAT_EQ (both.total, both.labelWidth + both.valueWidth + 14.0f);
    rig.legend.value = {};
    rig.legend.dot = true;
    const auto labelOnly = rig.legend.layout();
    // With one part gone the gap goes too, and the dot adds 16 to the total instead.
    EXPECT_FLOAT_EQ (labelOnly.gap, 0.0f);
    EXPECT_FLOAT_EQ (labelOnly.total, labelOnly.labelWidth + 16.0f);
    rig.legend.upperCase = false;
    EXPECT_EQ (rig.legend.layout().labelText, "Delay");
}

// Glyphs rarely start exactly at their origin, so the value's own offset is measured by painting
// it alone at the left. In the full picture it must start at label width + 14 + that offset.
TEST (Legend, TheValueStartsFourteenPixelsAfterTheLabel)
{
    LegendRig rig;
    rig.legend.alignLeft = true;
    rig.legend.setSize (300, 30);
    const float labelWidth = rig.legend.layout().labelWidth;
    const auto both = test::paintComponent (rig.legend);
    const juce::String value = rig.legend.value;
    rig.legend.value = {};
    const auto labelInk = test::inkColumns (test::paintComponent (rig.legend));
    rig.legend.value = value;
    rig.legend.label = {};
    const auto valueInk = test::inkColumns (test::paintComponent (rig.legend));
    ASSERT_FALSE (labelInk.empty());
    ASSERT_FALSE (valueInk.empty());
    // Searches from just right of the label's last inked column, so that the first ink found
    // belongs to the value.
    const auto afterLabel = test::inkColumns (both, {}, 40, { labelInk.last + 2, 0, 300, 30 });
    EXPECT_NEAR (afterLabel.first, labelWidth + 14.0f + (float) valueInk.first, 1.5f);
}

TEST (Legend, EmptyPartsDrawNothingAndALoneDotSitsNinePixelsIn)
{
    LegendRig rig;
    rig.legend.label = {};
    rig.legend.value = {};
    EXPECT_EQ (test::inkCount (test::paintComponent (rig.legend)), 0);
    rig.legend.dot = true;
    const auto image = test::paintComponent (rig.legend, 1.0f);
    test::shotIfAsked (image, "legend-dot");
    // centred 16 px area from x 92: the dot covers 101..108, centred on 104.5 with its glow
    const auto solid = test::inkColumns (image, {}, 200);
    // 101 to 108 has its middle at 104.5; the tolerance of one pixel takes in the rounding to
    // whole columns.
    EXPECT_NEAR ((solid.first + solid.last) / 2.0, 104.0, 1.0);
    EXPECT_LT (solid.last - solid.first, 24);
    // Forces the alpha to full before comparing, so only the colour is tested here and not the
    // opacity.
    EXPECT_EQ (image.getPixelAt (104, 15).withAlpha ((uint8_t) 255), juce::Colour (0xffff8a3du));
}

TEST (Legend, SqueezeOnlyWhenTheTextIsWiderThanTheBox)
{
    for (bool left : { false, true })
    {
        LegendRig rig;
        rig.legend.alignLeft = left;
        const float total = rig.legend.layout().total;
        // With 40 units to spare, turning squeezing on must leave the picture as it was, in both
        // alignments.
        rig.legend.setSize ((int) std::ceil (total) + 40, 30);
        const auto roomy = test::paintComponent (rig.legend);
        rig.legend.squeezeToFit = true;
        const auto roomySqueezed = test::paintComponent (rig.legend);
        EXPECT_EQ (test::inkColumns (roomy).first, test::inkColumns (roomySqueezed).first);
        EXPECT_EQ (test::inkCount (roomy), test::inkCount (roomySqueezed));

        // Half the text's width, so squeezing has to act and its absence has to show.
        const int narrow = (int) (total / 2.0f);
        rig.legend.setSize (narrow, 30);
        // painted with room on both sides, so text running past the bounds shows
        auto spread = [&rig, narrow] {
            juce::Image image (juce::Image::ARGB, narrow * 3, 30, true, juce::SoftwareImageType());
            juce::Graphics g (image);
            // The box now covers columns narrow to 2 * narrow of an image three boxes wide.
            // Calling paint directly skips the clipping to bounds that a parent would apply, which
            // would hide any overflow.
            g.setOrigin ({ narrow, 0 });
            rig.legend.paint (g);
            return test::inkColumns (image);
        };
        const auto squeezed = spread();
        test::shotIfAsked (test::paintComponent (rig.legend, 2.0f), juce::String ("legend-squeezed-") + (left ? "left" : "centre"));
        // Squeezed text must fill the box as well as stay in it: both ends have to lie within a
        // few pixels of the box's edges.
        EXPECT_GE (squeezed.first, narrow - 1) << left;
        EXPECT_LE (squeezed.first, narrow + 4) << left;
        EXPECT_LE (squeezed.last, 2 * narrow + 1) << left;
        EXPECT_GE (squeezed.last, 2 * narrow - 6) << left;
        rig.legend.squeezeToFit = false;
        const auto overflowing = spread();
        EXPECT_GT (overflowing.last, 2 * narrow + 20) << left;
        // Text twice as wide as the box, when centred, spills a quarter of its width on each side;
        // aligned left it spills only to the right.
        EXPECT_EQ (overflowing.first < narrow - 20, ! left);
    }
}

TEST (Legend, AFlashLightsTheTextForItsTimeAndRepaintsAfter120Ms)
{
    double now = 5000.0;
    LegendRig rig;
    rig.legend.clock = [&now] { return now; };
    const auto plain = test::paintComponent (rig.legend);
    test::RepaintCounter repaints (rig.legend);
    rig.legend.flash();
    EXPECT_EQ (repaints.repaints(), 1);
    // flash() repaints once at once, to show the light, and leaves a second repaint pending to
    // take it away.
    EXPECT_EQ (rig.legend.flashRepaintDueMs(), face::Legend::flashRepaintMs);
    const auto lit = test::paintComponent (rig.legend);
    test::shotIfAsked (lit, "legend-flash");
    auto brightest = [] (const juce::Image& image) { // the palest opaque ink: towards white while flashing
        int best = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto p = image.getPixelAt (x, y); p.getAlpha() > 250)
                    best = std::max (best, (int) p.getRed() + p.getGreen() + p.getBlue());
        return best;
    };
    EXPECT_GT (brightest (lit), brightest (plain));
    // Of a possible 3 * 255 = 765, more than 720 means nearly white.
    EXPECT_GT (brightest (lit), 3 * 240);
    // By 111 ms the text is plain again, before the repaint at 120 ms is due, so that repaint
    // can't draw it still lit.
    now += 111.0;
    EXPECT_EQ (brightest (test::paintComponent (rig.legend)), brightest (plain));

    // The repaint comes from that one-shot timer (how soon after is JUCE's timer thread's business:
    // with other timers overdue it fires early, so no clock is read here).
    EXPECT_TRUE (vesper::test::pumpMessagesUntil ([&repaints] { return repaints.repaints() == 2; }, 120000)); // a hang guard only
    // Zero means that no repaint is pending.
    EXPECT_EQ (rig.legend.flashRepaintDueMs(), 0);

    // Destroys a legend while its repaint is still pending, then runs the message loop past the
    // due time.
    auto gone = std::make_unique<face::Legend> (20.0f);
    gone->flash();
    gone.reset();
    vesper::test::pumpMessagesUntil ([] { return false; }, 200); // the late repaint finds nothing
}

TEST (Legend, EdgeColoursDrawEachPartAgainAboveAndBelow)
{
    LegendRig rig;
    const auto plain = test::paintComponent (rig.legend);
    rig.legend.etchColour = juce::Colours::black;
    rig.legend.glowColour = juce::Colour (0xff9778ffu);
    const auto edged = test::paintComponent (rig.legend);
    // Each edge is a copy of the text shifted by one row, so the ink must grow by exactly one row
    // at the top and one at the bottom.
    const auto a = test::inkRows (plain), b = test::inkRows (edged);
    EXPECT_EQ (b.first, a.first - 1);
    EXPECT_EQ (b.last, a.last + 1);
}
} // namespace
