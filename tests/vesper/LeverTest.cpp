/*
 * Drives a lever with made-up mouse events and hand-called timer ticks, then checks its spring,
 * its detent and the order of its reports. LeverRig places the lever and turns its callbacks into
 * two logs: events for detents and releases, moves for grip positions. Heights are given in
 * detents and turned into pixels by yOf. Presses go to the handle at x = 40 or to the names at x =
 * 150 and beyond; after a release or a name click, settle() must run before the final position can
 * be read. The last test paints the lever and reads the pixels back.
 */
#include "resources/CockpitLayout.h"
#include "resources/Palette.h"
#include "tests/support/FaceKit.h"
#include "tests/support/GeneratedCockpitArt.h"
#include "vesper/Lever.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace meridian;

// One detent is 43 px: the offset test below moves the grip 21.5 px and gets 0.5. Positions such
// as 0.5 or 7 are allowed here, because snapping and clamping are the lever's work.
float yOf (float position) { return meridian::vesper::Lever::firstY + meridian::vesper::Lever::detentStep * position; }

// A lever as the cockpit builds it, placed on its frame, logging what it reports in order.
struct LeverRig
{
    // The callbacks hold this, so a rig has to stay where it was built. They are in place before
    // placeAt (0), which calls onMove once but reports no detent; clearing moves is therefore
    // enough to start a test with both logs empty.
    explicit LeverRig (const face::CockpitArt& art = noArt()) : lever (art)
    {
        lever.setBounds (cockpit::leverFrame.toNearestInt());
        lever.onDetent = [this] (int d) { events.push_back ("detent " + std::to_string (d)); };
        lever.onRelease = [this] { events.push_back ("release"); };
        lever.onMove = [this] (float p) { moves.push_back (p); };
        lever.placeAt (0);
        moves.clear();
    }
    static const face::CockpitArt& noArt()
    {
        // Static, so the reference used as the default argument outlives the rigs built from it.
        static const face::CockpitArt empty;
        return empty;
    }
    void press (float x, float y) { lever.mouseDown (test::mouseAt (lever, { x, y })); }
    void drag (float y) { lever.mouseDrag (test::mouseAt (lever, { 40.0f, y })); }
    void release (float y) { lever.mouseUp (test::mouseAt (lever, { 40.0f, y })); }
    // Plays the timer by hand until the spring stops it, and returns the number of ticks. The cap
    // of 600 ends the loop if the spring never rests, so the checks that follow fail instead of
    // the test hanging.
    int settle()
    {
        int ticks = 0;
        while (lever.isTimerRunning() && ticks < 600)
        {
            lever.timerCallback();
            ++ticks;
        }
        return ticks;
    }

    meridian::vesper::Lever lever;
    std::vector<std::string> events;
    std::vector<float> moves;
};

using Events = std::vector<std::string>;

TEST (Lever, ADragNearADetentSnapsOntoItAndReportsItBeforeTheRelease)
{
    LeverRig rig;
    rig.press (40.0f, yOf (0.0f));
    EXPECT_TRUE (rig.lever.grabbed);
    // Half way is too far from either detent to snap, so the grip stays between them and nothing
    // is reported.
    rig.drag (yOf (0.5f));
    EXPECT_EQ (rig.lever.spring.value, 0.5f);
    EXPECT_TRUE (rig.events.empty());
    rig.drag (yOf (0.8f));
    EXPECT_EQ (rig.lever.spring.value, 1.0f) << "0.2 from detent 1 snaps onto it";
    EXPECT_EQ (rig.lever.detent, 1);
    EXPECT_EQ (rig.events, Events { "detent 1" }) << "reported while the button is still down";
    rig.drag (yOf (1.2f));
    EXPECT_EQ (rig.events, Events { "detent 1" }) << "the same detent is not reported twice";
    // The grip goes from 1 to 3 in one event and detent 2 stays out of the log: a report names
    // where the grip lands, not what it passes.
    rig.drag (yOf (7.0f));
    EXPECT_EQ (rig.lever.spring.value, 3.0f) << "past the last detent the grip stops at 3";
    EXPECT_EQ (rig.events, (Events { "detent 1", "detent 3" }));
    EXPECT_FALSE (rig.lever.isTimerRunning()) << "the grip follows the pointer, no spring";
    EXPECT_EQ (rig.moves.back(), 3.0f);
    rig.release (yOf (7.0f));
    EXPECT_EQ (rig.events, (Events { "detent 1", "detent 3", "release" }));
}

TEST (Lever, AReleaseGoesToTheNearestDetentAndAlwaysReportsTheRelease)
{
    // The dragTo values lie outside the snap range, so the rounding is left to the release: 2.4
    // goes to 2 and 0.5 to 1. From 0.3 the nearest detent is 0, where the rig began, so just the
    // release is logged.
    struct Case { const char* name; float dragTo; int detent; Events events; };
    const Case cases[] = {
        { "between 2 and 3, nearer 2", 2.4f, 2, { "detent 2", "release" } },
        { "between 1 and 2, nearer 2", 1.6f, 2, { "detent 2", "release" } },
        { "back near where it started", 0.3f, 0, { "release" } },
        { "half way rounds up", 0.5f, 1, { "detent 1", "release" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LeverRig rig;
        rig.press (40.0f, yOf (0.0f));
        rig.drag (yOf (c.dragTo));
        EXPECT_FLOAT_EQ (rig.lever.spring.value, c.dragTo);
        rig.release (yOf (c.dragTo));
        EXPECT_EQ (rig.events, c.events);
        EXPECT_FALSE (rig.lever.grabbed);
        EXPECT_EQ (rig.lever.detent, c.detent);
        EXPECT_TRUE (rig.lever.isTimerRunning()) << "the spring carries the grip home";
        rig.settle();
        // Compared exactly: the spring has to end on the detent itself with no speed left, not
        // merely close to it.
        EXPECT_EQ (rig.lever.spring.value, (float) c.detent);
        EXPECT_EQ (rig.lever.spring.velocity, 0.0f);
    }
}

TEST (Lever, APressFarFromTheGripJumpsToThePointerAndANearOneKeepsItsOffset)
{
    LeverRig far;
    // 3 px is 3 / 43 = 0.07 of a detent, well inside the snap range.
    far.press (40.0f, yOf (2.0f) + 3.0f);
    EXPECT_EQ (far.lever.grabOffset, 0.0f);
    EXPECT_EQ (far.lever.spring.value, 2.0f) << "jumped under the pointer and snapped";
    EXPECT_EQ (far.events, Events { "detent 2" });

    LeverRig near;
    near.press (40.0f, yOf (0.0f) + 20.0f);
    EXPECT_EQ (near.lever.grabOffset, -20.0f);
    EXPECT_EQ (near.lever.spring.value, 0.0f) << "the grip does not jump";
    // The pointer is 41.5 px below detent 0; the offset of -20 leaves 21.5 px, and 21.5 / 43 =
    // 0.5.
    near.drag (yOf (0.0f) + 20.0f + 21.5f);
    EXPECT_FLOAT_EQ (near.lever.spring.value, 0.5f) << "and moves with the pointer from there";
    EXPECT_TRUE (near.events.empty());

    LeverRig edge;
    edge.press (40.0f, yOf (0.0f) + 30.0f);
    EXPECT_EQ (edge.lever.grabOffset, 0.0f) << "30 px away is already far";
}

TEST (Lever, ANameClickSpringsToThatDetentAndMovesOnlyOnTimerTicks)
{
    LeverRig rig;
    // At x = 150 the press falls on the names. 1.1 rounds to name 1, which becomes the spring's
    // target.
    rig.press (150.0f, yOf (1.1f));
    EXPECT_EQ (rig.lever.detent, 1);
    EXPECT_EQ (rig.lever.spring.target, 1.0f);
    EXPECT_EQ (rig.lever.spring.value, 0.0f) << "the press itself does not move the grip";
    EXPECT_TRUE (rig.moves.empty());
    EXPECT_EQ (rig.events, Events { "detent 1" });
    EXPECT_FALSE (rig.lever.grabbed);
    const int ticks = rig.settle();
    EXPECT_EQ ((int) rig.moves.size(), ticks) << "onMove on each tick";
    EXPECT_EQ (rig.moves.back(), 1.0f);
    rig.release (yOf (1.0f));
    EXPECT_EQ (rig.events, Events { "detent 1" }) << "a release after a name click is no handle release";

    rig.press (150.0f, 900.0f);
    EXPECT_EQ (rig.lever.detent, 3) << "below the last name";
    rig.settle();
    rig.press (200.0f, yOf (2.9f));
    EXPECT_EQ (rig.events, (Events { "detent 1", "detent 3" })) << "clicking the current name reports nothing";

    LeverRig two;
    two.lever.detentCount = 2;
    two.press (150.0f, 900.0f);
    EXPECT_EQ (two.lever.detent, 1) << "capped at detentCount - 1";
    // No tick has run since the name click, so the grip is still at 0 and this press takes hold of
    // it there.
    two.press (40.0f, yOf (0.0f));
    two.drag (900.0f);
    EXPECT_EQ (two.lever.spring.value, 1.0f) << "a drag cannot leave the detents either";
}

TEST (Lever, PlacingItRestsAtTheDetentAtOnce)
{
    LeverRig rig;
    // Unlike a name click, placing sets value and target together: onMove fires once, no timer
    // starts and no detent is reported.
    rig.lever.placeAt (2);
    EXPECT_EQ (rig.lever.detent, 2);
    EXPECT_EQ (rig.lever.spring.value, 2.0f);
    EXPECT_EQ (rig.lever.spring.target, 2.0f);
    EXPECT_FALSE (rig.lever.isTimerRunning());
    EXPECT_EQ (rig.moves, std::vector<float> { 2.0f });
    EXPECT_TRUE (rig.events.empty());
}

// The lit lamp and name follow the detent; the grip is drawn where the spring is.
TEST (Lever, PaintsTheLitDetentAndTheGripAtBothScales)
{
    const auto art = test::loadGeneratedCockpitArt();
    for (const bool withArt : { false, true })
    {
        if (withArt)
        {
            VESPER_REQUIRE_GENERATED_ART(); // after the fallback's checks
            ASSERT_TRUE (art.images[4].isValid()) << "the generated grip";
        }
        LeverRig rig (withArt ? art : LeverRig::noArt());
        rig.lever.placeAt (2);
        for (const float scale : { 1.0f, 2.0f })
        {
            SCOPED_TRACE (juce::String (withArt ? "art, scale " : "fallback, scale ") + juce::String (scale));
            const auto image = test::paintComponent (rig.lever, scale);
            const auto at = [&] (float x, float y) { return image.getPixelAt ((int) (x * scale), (int) (y * scale)); };
            EXPECT_LT (test::colourDistance (at (126.0f, yOf (2.0f)), orange), 12) << "lit lamp";
            EXPECT_LT (test::colourDistance (at (122.0f, yOf (0.0f)), juce::Colour (0xff3a2a22u)), 12) << "dark lamp";
            // Pixels of a name's row within a few levels of a colour.
            const auto near = [&] (int detent, juce::Colour colour) {
                // The row is 110 by 24 units, centred on the detent's height. inkCount gives the
                // pixels that differ from the colour, so the area minus that count leaves the ones
                // that match it.
                const juce::Rectangle<int> row (juce::roundToInt (136 * scale), juce::roundToInt ((yOf ((float) detent) - 12) * scale),
                                                juce::roundToInt (110 * scale), juce::roundToInt (24 * scale));
                return row.getWidth() * row.getHeight() - test::inkCount (image, colour, 24, row);
            };
            EXPECT_GT (near (2, orange), 40) << "CRUNCH in orange";
            EXPECT_EQ (near (0, orange), 0);
            EXPECT_GT (near (0, lavender.withAlpha (0.75f)), 40) << "CLEAN in lavender";
            // Text cut off at the right edge would leave ink in the last column.
            const auto names = test::inkColumns (image, juce::Colours::transparentBlack, 40,
                                                 { juce::roundToInt (130 * scale), 0, image.getWidth(), image.getHeight() });
            EXPECT_LT (names.last, image.getWidth() - 1) << "HI-GAIN fits the frame";
            const auto grip = test::inkRows (image, juce::Colours::transparentBlack, 40,
                                             { juce::roundToInt (20 * scale), 0, juce::roundToInt (30 * scale), image.getHeight() });
            ASSERT_FALSE (grip.empty());
            // The middle of the inked rows, divided by the scale to get back to lever units. Even
            // the wider tolerance of 12 is far below the 43 between detents, so a grip on the
            // wrong detent fails.
            const float gripCentre = 0.5f * (float) (grip.first + grip.last) / scale;
            EXPECT_NEAR (gripCentre, yOf (2.0f), withArt ? 12.0f : 1.5f) << "the grip sits on detent 2";
            test::shotIfAsked (image, juce::String ("lever-") + (withArt ? "art-" : "plain-") + juce::String ((int) scale) + "x");
        }
    }
}
} // namespace
