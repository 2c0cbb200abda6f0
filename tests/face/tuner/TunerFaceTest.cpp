/*
 * Drives a TunerFace from a rig's trackers and checks both the reading it derives and the pixels
 * it paints. Some tests run audio through the rig, while others write the needle's fields directly
 * to reach an exact cents value or reference. The face looks at the trackers whenever it is asked
 * for a reading or painted, so such a change shows at once. Repaints are different: they are
 * requested from timerCallback, which the last test calls by hand. Pixel positions rest on the 320
 * × 90 bounds, where the scale runs from x 122 to 284.
 */
#include "face/tuner/TunerFace.h"
#include "tests/support/FaceKit.h"
#include "tests/support/RepaintCounter.h"
#include "tests/support/TunerSignals.h"

#include <gtest/gtest.h>

#include <array>
#include <numbers>
#include <vector>

namespace
{
using namespace meridian;

const juce::Colour green { 0xff5fc97au };
const juce::Colour orange { 0xffff8a3du };

// A face over a rig's real trackers, 320 × 90 as the console shows it.
struct Face
{
    // The face gets plain pointers to the rig's trackers and keeps reading them, so the rig has to
    // outlive it. Declaring the rig first in each test ensures that.
    explicit Face (vesper::test::TunerRig& rig) : face (rig.needle.get(), rig.strobe.get())
    {
        face.setBounds (0, 0, 320, 90);
    }
    face::TunerFace face;
};

TEST (TunerFace, ShowsTheNoteFromARealNeedleAndTheHumWarningForMainsHum)
{
    vesper::test::TunerRig rig (48000.0);
    Face shown (rig);
    // Note 57 is A3, 220 Hz, which gives the letter and octave expected below.
    rig.run (vesper::test::pureTone (vesper::test::noteHz (57), 48000.0, 1.5, 0.3, 0.1));
    auto reading = shown.face.reading();
    EXPECT_TRUE (reading.hasReading);
    EXPECT_EQ (reading.letter, "A");
    EXPECT_EQ (reading.octave, "3");
    EXPECT_EQ (reading.letterColour, green);
    EXPECT_TRUE (reading.referenceText.isEmpty());
    EXPECT_EQ (reading.status, "ON");
    const auto image = test::paintComponent (shown.face, 2.0f, juce::Colour (0xff08070cu));
    test::shotIfAsked (image, "tuner-a3");
    // The image is painted at scale 2, so this region is x 18 to 88 and y 10 to 80 on the face,
    // the column that holds the letter.
    EXPECT_FALSE (test::inkColumns (image, juce::Colour (0xff08070cu), 60, { 36, 20, 140, 140 }).empty());

    vesper::test::TunerRig hum (48000.0);
    Face humming (hum);
    hum.run (vesper::test::pureTone (60.0, 48000.0, 2.0, 0.05, 0.0));
    reading = humming.face.reading();
    test::shotIfAsked (test::paintComponent (humming.face, 2.0f, juce::Colour (0xff08070cu)), "tuner-hum");
    EXPECT_TRUE (reading.humShown);
    EXPECT_EQ (reading.humText, "HUM 60");
    EXPECT_EQ (reading.barColour, juce::Colour (0xffb9a6ffu).withAlpha (0.4f));
    // Only the alpha is compared, because the hue follows the cents: 60 Hz lies about 49 cents
    // below B1 (61.7 Hz), far from the green range.
    EXPECT_EQ (reading.needleColour.getAlpha(), green.withMultipliedAlpha (0.4f).getAlpha());
}

TEST (TunerFace, NeedleColourIsGreenTo2Point5CentsThenWarmsTowardOrange)
{
    vesper::test::TunerRig rig (48000.0);
    Face shown (rig);
    // Setting the frequency by hand gives the face a reading without running any audio.
    rig.needle->frequencyHz = 440.0f;
    struct Case { float cents; juce::Colour needle; juce::Colour letter; float position; };
    // The position is 50 plus the cents, clamped to 0 and 100. The blend towards orange is the
    // distance from zero over 25, not the distance from 2.5: 2.6 / 25 = 0.104, so the colour steps
    // slightly as it leaves green, and from 25 cents on it is fully orange. The letter has no
    // blend and turns pale as soon as the green range ends.
    const Case cases[] = {
        { 2.5f, green, green, 52.5f },
        { -2.5f, green, green, 47.5f },
        { 2.6f, green.interpolatedWith (orange, 0.104f), juce::Colour (0xffece9f6u), 52.6f },
        { 25.0f, orange, juce::Colour (0xffece9f6u), 75.0f },
        { 80.0f, orange, juce::Colour (0xffece9f6u), 100.0f },
        { -60.0f, orange, juce::Colour (0xffece9f6u), 0.0f },
    };
    for (const auto& c : cases)
    {
        rig.needle->cents = c.cents;
        const auto reading = shown.face.reading();
        EXPECT_EQ (reading.needleColour, c.needle) << c.cents;
        EXPECT_EQ (reading.letterColour, c.letter) << c.cents;
        EXPECT_FLOAT_EQ (reading.needlePosition, c.position) << c.cents;
    }

    // The needle is painted in its colour at its place on the scale (meter from x 122 to 284).
    rig.needle->cents = 2.6f;
    const auto image = test::paintComponent (shown.face, 1.0f, juce::Colours::black);
    // 122 + 162 × 0.526 = 207.2, so the needle is sampled at x 207.
    const int x = juce::roundToInt (122.0f + 162.0f * 52.6f / 100.0f);
    EXPECT_LE (test::colourDistance (image.getPixelAt (x, 30), green.interpolatedWith (orange, 0.104f)), 2);
}

TEST (TunerFace, OffReferenceAndOctaveTexts)
{
    vesper::test::TunerRig rig (48000.0);
    Face shown (rig);
    rig.needle->frequencyHz = 440.0f;
    // 32 cents is position 82, and 122 + 162 × 0.82 = 254.8.
    rig.needle->cents = 32.0f; // needle at x 255, between ticks
    EXPECT_GT (test::paintComponent (shown.face, 1.0f, juce::Colours::black).getPixelAt (255, 30).getBrightness(), 0.5f);
    shown.face.isOn = false;
    auto reading = shown.face.reading();
    EXPECT_EQ (reading.status, "OFF");
    // The needle still holds 440 Hz here; switching the face off is what hides the reading.
    EXPECT_FALSE (reading.hasReading);
    // The idle dash is drawn in the left column's middle, no needle on the scale.
    const auto image = test::paintComponent (shown.face, 1.0f, juce::Colours::black);
    EXPECT_GT (image.getPixelAt (66, 45).getBrightness(), 0.1f);
    EXPECT_LT (image.getPixelAt (255, 30).getBrightness(), 0.1f);

    shown.face.isOn = true;
    shown.face.isMuted = true;
    EXPECT_EQ (shown.face.reading().status, "MUTE");

    // A reference of 440.4 still counts as the standard 440 and shows no text. Only the first
    // entry names std::pair; the element type is deduced from it and the other braces convert to
    // it.
    for (const auto& [reference, text] : { std::pair { 440.0f, "" }, { 441.0f, "A 441" }, { 440.4f, "" }, { 432.0f, "A 432" } })
    {
        rig.needle->referenceHz = reference;
        EXPECT_EQ (shown.face.reading().referenceText, juce::String (text)) << reference;
    }
    rig.needle->referenceHz = 440.0f;
    // Octaves change every 12 notes and note 57 is in octave 3, so note 5 falls in octave -1, at
    // about 10.9 Hz. This checks that the minus sign is shown.
    rig.needle->frequencyHz = (float) vesper::test::noteHz (5);
    reading = shown.face.reading();
    EXPECT_EQ (reading.letter, "F");
    EXPECT_EQ (reading.octave, "-1");

    shown.face.setBounds (0, 0, 20, 10); // narrower than its margins: nothing goes negative
    // There is nothing to compare here; the paint only has to complete at this size.
    test::paintComponent (shown.face);
}

TEST (TunerFace, StrobeBandsMoveWhenDetunedAndStandStillInTune)
{
    auto bandsAfter = [] (double cents) {
        vesper::test::TunerRig rig (48000.0);
        // Display mode 1 makes the rig feed the strobe, so it is set before any audio runs.
        rig.tick.displayMode = 1;
        Face shown (rig);
        // 1200 cents make an octave, so 5 cents turn 220 Hz into about 220.64 Hz.
        const double hz = vesper::test::noteHz (57) * std::pow (2.0, cents / 1200.0);
        const auto tone = vesper::test::pureTone (hz, 48000.0, 3.0, 0.3, 0.0);
        rig.run (tone);
        EXPECT_EQ (shown.face.reading().letter, "A");
        const auto first = test::paintComponent (shown.face, 1.0f, juce::Colours::black);
        rig.run (vesper::test::pureTone (hz, 48000.0, 0.2, 0.3, 0.0));
        const auto second = test::paintComponent (shown.face, 1.0f, juce::Colours::black);
        test::shotIfAsked (test::paintComponent (shown.face, 2.0f, juce::Colours::black), "tuner-strobe-" + juce::String (cents));
        // Counts the pixels of the scale area that differ clearly between two paintings with a
        // little more of the same tone run in between. Bars that drift change many of them; bars
        // that stand still change few, and the limits of 200 and 100 leave a gap between the two
        // cases.
        int changed = 0;
        for (int y = 14; y < 76; ++y)
            for (int x = 122; x < 284; ++x)
                changed += test::colourDistance (first.getPixelAt (x, y), second.getPixelAt (x, y)) > 30;
        return changed;
    };
    EXPECT_GT (bandsAfter (5.0), 200);
    EXPECT_LT (bandsAfter (0.0), 100);
}
// The 4x band lies at the top and the fundamental's at the bottom: a string without a fourth
// partial leaves the top band bare, one with it fills the top band with bars too.
TEST (TunerFace, EachStrobeBandShowsBarsOnlyForAPartialThatIsPlayed)
{
    const auto barsPerBand = [] (int partials) {
        vesper::test::TunerRig rig (48000.0);
        rig.tick.displayMode = 1;
        Face shown (rig);
        // Note 45 is A2, 110 Hz. The bands follow 110, 220 and 440 Hz, so the third partial at 330
        // Hz belongs to none of them and three partials must leave the top band empty.
        const double hz = vesper::test::noteHz (45);
        std::vector<float> tone (static_cast<std::size_t> (3.0 * 48000.0));
        for (std::size_t i = 0; i < tone.size(); ++i)
            for (int k = 1; k <= partials; ++k)
                tone[i] += static_cast<float> (0.3 / k * std::sin (2.0 * std::numbers::pi * k * hz * static_cast<double> (i) / 48000.0));
        rig.run (tone);
        const auto image = test::paintComponent (shown.face, 1.0f, juce::Colours::black);
        std::array<int, 3> bars {}; // bottom (1x), middle (2x), top (4x)
        // First and last row of each band, both included, in the order of the bars array: bottom
        // band first, although it has the largest y.
        const int rows[3][2] { { 59, 74 }, { 38, 52 }, { 16, 31 } };
        for (int band = 0; band < 3; ++band)
            for (int y = rows[band][0]; y <= rows[band][1]; ++y)
                for (int x = 122; x < 284; ++x)
                    bars[(std::size_t) band] += image.getPixelAt (x, y).getBrightness() > 0.3f;
        return bars;
    };
    const auto threePartials = barsPerBand (3);
    EXPECT_GT (threePartials[0], 500);
    EXPECT_GT (threePartials[1], 500);
    EXPECT_EQ (threePartials[2], 0);
    EXPECT_GT (barsPerBand (4)[2], 500);
}
// The octave beside the letter and the scale's "-50" share the bottom rows; at least one clean
// pixel column has to stay between them.
TEST (TunerFace, TheOctaveDigitKeepsClearOfTheScalesFirstLabel)
{
    vesper::test::TunerRig rig (48000.0);
    Face shown (rig);
    // At 440 Hz the reference text is empty, so it adds no ink of its own.
    rig.needle->referenceHz = 440.0f;
    for (const int note : { 45, 40, 35 }) // A2, E2, B1
    {
        SCOPED_TRACE (note);
        rig.needle->frequencyHz = (float) vesper::test::noteHz (note);
        rig.needle->cents = 0.0f;
        const auto played = test::paintComponent (shown.face, 1.0f, juce::Colours::black);
        rig.needle->frequencyHz = 0.0f;
        const auto idle = test::paintComponent (shown.face, 1.0f, juce::Colours::black);
        // Letter and octave are what a reading adds left of the scale; the labels are in both.
        int octaveRight = -1;
        // Columns are visited from left to right, so the last one that differs is the right edge
        // of the octave digit.
        for (int x = 88; x < 122; ++x)
            for (int y = 40; y < 80; ++y)
                if (test::colourDistance (played.getPixelAt (x, y), idle.getPixelAt (x, y)) > 40)
                    octaveRight = x;
        const auto label = test::inkColumns (idle, juce::Colours::black, 40, { 88, 56, 40, 24 });
        // Without this, a digit that was not found would leave -1 and pass the gap check below.
        ASSERT_GE (octaveRight, 90);
        ASSERT_FALSE (label.empty());
        // A digit ending at column 110 needs the label to start at 112 or later, which leaves 111
        // clean.
        EXPECT_LT (octaveRight + 1, label.first);
    }
}
} // namespace

TEST (TunerFace, RepaintsOnlyWhenTheReadingChanges)
{
    vesper::test::TunerRig rig (48000.0);
    Face shown (rig);
    test::RepaintCounter repaints (shown.face);
    for (int tick = 0; tick < 30; ++tick)
        shown.face.timerCallback();
    EXPECT_EQ (repaints.repaints(), 1); // the first look, then the same empty reading

    rig.run (vesper::test::pureTone (vesper::test::noteHz (57), 48000.0, 1.5, 0.3, 0.1));
    // Resetting after the audio has run makes the count below cover the timer calls alone.
    repaints.reset();
    shown.face.timerCallback();
    EXPECT_EQ (repaints.repaints(), 1);
    // Changing the field requests no repaint by itself; the next timer call notices the different
    // reading.
    shown.face.isOn = false;
    shown.face.timerCallback();
    EXPECT_EQ (repaints.repaints(), 2);
    shown.face.timerCallback();
    EXPECT_EQ (repaints.repaints(), 2);
}
