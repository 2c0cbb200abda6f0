/*
 * Sends made-up mouse, wheel and key events to an ArtKnob and checks its value, its callbacks and
 * its painted image. KnobRig records what the knob reports, so a test can tell a gesture (start
 * and end) from an actual change of value. The knob keeps a raw position beside the value it
 * shows; input moves the raw one, and a change is reported only when the shown value differs. The
 * painting tests look for the pointer's angle, the dark disc drawn without art, and the sprite
 * that replaces it.
 */
#include "face/art/ArtFiles.h"
#include "face/widgets/ArtKnob.h"
#include "tests/support/FaceKit.h"
#include "tests/support/GeneratedCockpitArt.h"
#include "tests/support/RepaintCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using namespace meridian;
using test::mouseAt;

const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);

// A knob with recorders on its callbacks. The knob points at the art member and the callbacks
// capture this, so a rig must stay where it was built and not be copied. The art starts as a null
// image, so tests that do not load a sprite see the disc. The popup counter stays at 0 unless a
// test sets onPopup itself.
struct KnobRig
{
    juce::Image art;
    face::ArtKnob knob { &art, 0.35f, 0.85f, 0.14f };
    std::vector<float> changes;
    int starts = 0, ends = 0, popups = 0;

    KnobRig()
    {
        knob.setBounds (0, 0, 80, 80);
        knob.onChange = [this] (float v) { changes.push_back (v); };
        knob.onGestureStart = [this] { ++starts; };
        knob.onGestureEnd = [this] { ++ends; };
    }

    // Drags upwards in steps of 20 pixels, so toY should not be greater than fromY. The extra move
    // after the loop lands exactly on toY when the steps miss it: 100 to 72 goes through 100, 80
    // and then 72.
    void drag (float fromY, float toY, juce::ModifierKeys mods = left)
    {
        knob.mouseDown (mouseAt (knob, { 40, fromY }, mods));
        for (float y = fromY; y >= toY; y -= 20.0f)
            knob.mouseDrag (mouseAt (knob, { 40, y }, mods));
        knob.mouseDrag (mouseAt (knob, { 40, toY }, mods));
        knob.mouseUp (mouseAt (knob, { 40, toY }, mods));
    }

    void wheel (float deltaY, bool reversed = false)
    {
        juce::MouseWheelDetails details { 0.0f, deltaY, reversed, false, false };
        knob.mouseWheelMove (mouseAt (knob, { 40, 40 }, {}), details);
    }
};

TEST (ArtKnob, A280PixelDragFromZeroReachesOneAndThenStaysQuiet)
{
    KnobRig rig;
    rig.knob.setValue (0.0f);
    // The full range takes 280 pixels: 140 up from y 300 gives 0.5, and y 20 gives 1.
    rig.knob.mouseDown (mouseAt (rig.knob, { 40, 300 }));
    rig.knob.mouseDrag (mouseAt (rig.knob, { 40, 160 }));
    EXPECT_NEAR (rig.knob.value, 0.5f, 1e-6f);
    rig.knob.mouseDrag (mouseAt (rig.knob, { 40, 20 }));
    EXPECT_FLOAT_EQ (rig.knob.value, 1.0f);
    // Once the knob stands at 1, pulling further must not report the same value again.
    const auto sent = rig.changes.size();
    rig.knob.mouseDrag (mouseAt (rig.knob, { 40, -100 }));
    rig.knob.mouseDrag (mouseAt (rig.knob, { 40, -300 }));
    rig.knob.mouseUp (mouseAt (rig.knob, { 40, -300 }));
    EXPECT_EQ (rig.changes.size(), sent);
    EXPECT_FLOAT_EQ (rig.changes.back(), 1.0f);
    EXPECT_EQ (rig.starts, 1);
    EXPECT_EQ (rig.ends, 1);
    EXPECT_FALSE (rig.knob.dragging);
}

TEST (ArtKnob, ShiftMakesTheSameDragFiveTimesFiner)
{
    KnobRig rig;
    rig.knob.setValue (0.0f);
    // The 280 pixels count as 56 with shift held, and 56 / 280 = 0.2.
    rig.drag (300, 20, left.withFlags (juce::ModifierKeys::shiftModifier));
    EXPECT_NEAR (rig.knob.value, 0.2f, 1e-5f);
}

TEST (ArtKnob, WheelStepsAccumulateInTheRawPositionAndReverse)
{
    struct Case { float delta; bool reversed; float expected; };
    // A rig starts at 0.5 and one wheel unit moves it by 0.12. Half a unit reversed gives 0.5 -
    // 0.06 = 0.44, and ten units would reach 1.7 and clamp to 1.
    const Case cases[] = { { 1.0f, false, 0.62f }, { -1.0f, false, 0.38f }, { 0.5f, true, 0.44f }, { 10.0f, false, 1.0f } };
    for (const auto& c : cases)
    {
        KnobRig rig;
        rig.wheel (c.delta, c.reversed);
        EXPECT_NEAR (rig.knob.value, c.expected, 1e-5f) << c.delta;
        EXPECT_EQ (rig.starts, 1);
        EXPECT_EQ (rig.ends, 1);
    }

    KnobRig stepped; // steps of a quarter: two small wheel steps are needed before the value moves
    // Each 0.9 step adds 0.108 to the raw position. The first reaches 0.608, which still rounds to
    // 0.5; the second reaches 0.716, which rounds to 0.75. If the snapped value were the starting
    // point each time, small steps would never get anywhere.
    stepped.knob.snap = [] (float raw) { return std::round (raw * 4.0f) / 4.0f; };
    stepped.wheel (0.9f);
    EXPECT_FLOAT_EQ (stepped.knob.value, 0.5f);
    EXPECT_TRUE (stepped.changes.empty());
    stepped.wheel (0.9f);
    EXPECT_FLOAT_EQ (stepped.knob.value, 0.75f);
    EXPECT_EQ (stepped.changes.size(), 1u);

    // A wheel event without movement still opens and closes a gesture, but reports no change.
    KnobRig still;
    still.wheel (0.0f);
    EXPECT_EQ (still.starts, 1);
    EXPECT_EQ (still.ends, 1);
    EXPECT_TRUE (still.changes.empty());
}

TEST (ArtKnob, ArrowKeysMoveAFocusedKnobByOneWheelStep)
{
    KnobRig rig;
    EXPECT_TRUE (rig.knob.getWantsKeyboardFocus());
    EXPECT_TRUE (rig.knob.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_NEAR (rig.knob.value, 0.5f + face::ArtKnob::wheelStep * face::ArtKnob::arrowDelta, 1e-6f);
    EXPECT_TRUE (rig.knob.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_NEAR (rig.knob.value, 0.5f, 1e-6f);
    // A key the knob does not use returns false, so JUCE can offer it to other components, and it
    // starts no gesture: the counts below stay at 2.
    EXPECT_FALSE (rig.knob.keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (rig.starts, 2);
    EXPECT_EQ (rig.ends, 2);
}

TEST (ArtKnob, DoubleClickAtTheDefaultIsAGestureWithoutChange)
{
    KnobRig rig;
    rig.knob.mouseDoubleClick (mouseAt (rig.knob, { 40, 40 }, left, 2));
    EXPECT_EQ (rig.starts, 1);
    EXPECT_EQ (rig.ends, 1);
    EXPECT_TRUE (rig.changes.empty());

    // setValue calls no callback, so the single recorded change below comes from the double click.
    rig.knob.setValue (0.9f);
    rig.knob.defaultValue = 0.25f;
    rig.knob.mouseDoubleClick (mouseAt (rig.knob, { 40, 40 }, left, 2));
    ASSERT_EQ (rig.changes.size(), 1u);
    EXPECT_FLOAT_EQ (rig.changes[0], 0.25f);
}

TEST (ArtKnob, RightClickGoesToThePopupOnlyWhenOneIsSet)
{
    KnobRig rig;
    rig.knob.onPopup = [&rig] { ++rig.popups; };
    // With a popup set, the whole right-button press belongs to it: the move and release that
    // follow must neither turn the knob nor end a gesture that never began.
    rig.knob.mouseDown (mouseAt (rig.knob, { 40, 40 }, right));
    rig.knob.mouseDrag (mouseAt (rig.knob, { 40, 0 }, right));
    rig.knob.mouseUp (mouseAt (rig.knob, { 40, 0 }, right));
    EXPECT_EQ (rig.popups, 1);
    EXPECT_EQ (rig.starts, 0);
    EXPECT_EQ (rig.ends, 0);
    EXPECT_TRUE (rig.changes.empty());

    KnobRig plain; // without onPopup a right button drags
    // 28 pixels of 280 add 0.1 to the starting 0.5.
    plain.drag (100, 72, right);
    EXPECT_EQ (plain.starts, 1);
    EXPECT_NEAR (plain.knob.value, 0.6f, 1e-5f);
}

TEST (ArtKnob, SetValueIsQuietClampsAndIgnoresNonFiniteValues)
{
    KnobRig rig;
    test::RepaintCounter repaints (rig.knob);
    rig.knob.setValue (0.7f);
    EXPECT_EQ (repaints.repaints(), 1);
    // This is a different float from 0.7f, yet too close to be worth a repaint.
    rig.knob.setValue (0.7f + 1e-7f);
    EXPECT_EQ (repaints.repaints(), 1);
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity() })
    {
        // Infinity is ignored rather than clamped, unlike the finite 3.0 below. The raw position
        // must stay intact too, since later drags and wheel steps build on it.
        rig.knob.setValue (bad);
        EXPECT_FLOAT_EQ (rig.knob.value, 0.7f);
        EXPECT_FLOAT_EQ (rig.knob.rawValue, 0.7f);
    }
    rig.knob.setValue (3.0f);
    EXPECT_FLOAT_EQ (rig.knob.value, 1.0f);
    EXPECT_TRUE (rig.changes.empty());
}

// The pointer's tip, found as the ink farthest from the centre in the painted image.
float tipDegrees (const juce::Image& image)
{
    // The width alone gives the centre, so the image has to be square.
    const float c = (float) image.getWidth() / 2.0f;
    float best = -1.0f, angle = 0.0f;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = pixels.getPixelColour (x, y);
            if (p.getRed() < 200 || p.getGreen() < 180) // the pointer's pale fill only
                continue;
            // Adding 0.5 measures from the middle of the pixel.
            const float dx = (float) x + 0.5f - c, dy = (float) y + 0.5f - c;
            if (dx * dx + dy * dy > best)
            {
                best = dx * dx + dy * dy;
                // Image y grows downwards, so these arguments give 0 for straight up and positive
                // angles clockwise: dx 10 and dy -10 make 45 degrees.
                angle = juce::radiansToDegrees (std::atan2 (dx, -dy));
            }
        }
    return angle;
}

TEST (ArtKnob, ThePointerSitsAtTheValueTimes270LessAHundredAndThirtyFive)
{
    for (float scale : { 1.0f, 2.0f })
        for (float v : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
        {
            KnobRig rig;
            rig.knob.setValue (v);
            const auto image = test::paintComponent (rig.knob, scale);
            EXPECT_NEAR (tipDegrees (image), face::ArtKnob::pointerDegrees (v), 4.0f) << v << " at " << scale;
            // The drawn value is checked after painting, so it must match what the image shows.
            EXPECT_FLOAT_EQ (rig.knob.drawnValue, v);
        }
    EXPECT_FLOAT_EQ (face::ArtKnob::pointerDegrees (0.0f), -135.0f);
    EXPECT_FLOAT_EQ (face::ArtKnob::pointerDegrees (1.0f), 135.0f);
}

TEST (ArtKnob, WithoutArtItDrawsADarkDiscInTheCentredSquare)
{
    KnobRig rig;
    rig.knob.setBounds (0, 0, 120, 60);
    const auto image = test::paintComponent (rig.knob);
    test::shotIfAsked (image, "knob-no-art");
    // The pixel lies 20 below the centre, inside the disc and clear of the pointer, which points
    // straight up at 0.5. Forcing the alpha to 255 leaves only the colour to compare.
    EXPECT_EQ (image.getPixelAt (60, 50).withAlpha ((uint8_t) 255), juce::Colour (0xff1a1822u));
    const auto columns = test::inkColumns (image);
    // The centred square of a 120 × 60 knob runs from x 30 to 90, with one pixel allowed on each
    // side.
    EXPECT_GE (columns.first, 29);
    EXPECT_LE (columns.last, 91);
    EXPECT_EQ (image.getPixelAt (5, 30).getAlpha(), 0);
}

TEST (ArtKnob, WithTheGeneratedSpriteTheArtFillsTheSquare)
{
    VESPER_REQUIRE_GENERATED_ART();
    const auto file = meridian::test::generatedCockpitArtFolder().getChildFile ("knob-tone.webp");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    KnobRig rig;
    // The knob was built with a pointer to this member, so it picks up the new image without being
    // told.
    rig.art = face::decodeArt (bytes.getData(), bytes.getSize(), "knob-tone.webp");
    ASSERT_TRUE (rig.art.isValid());
    for (float scale : { 1.0f, 2.0f })
    {
        const auto image = test::paintComponent (rig.knob, scale);
        test::shotIfAsked (image, "knob-art-" + juce::String (scale, 0));
        const auto columns = test::inkColumns (image);
        EXPECT_LE (columns.first, (int) (2 * scale));
        // At scale 2 the image is 160 wide and the ink must reach column 155 or beyond.
        EXPECT_GE (columns.last, image.getWidth() - 1 - (int) (2 * scale));
        EXPECT_NE (image.getPixelAt (image.getWidth() / 2, image.getHeight() * 3 / 4).withAlpha ((uint8_t) 255),
                   juce::Colour (0xff1a1822u));
    }
}
} // namespace
