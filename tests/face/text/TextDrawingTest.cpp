/*
 * Measures where drawn text leaves ink and compares that with positions worked out from JUCE's own
 * glyph boxes. Spacing is a fraction of the font height, so 0.1 at height 24 adds 2.4 pixels per
 * gap. Ink does not fill a glyph's box, so the expectations either correct for the side bearing or
 * compare two drawings of the same text, where it cancels out. Most of them allow one pixel for
 * antialiasing and rounding.
 */
#include "face/text/FaceTypeface.h"
#include "face/text/TextDrawing.h"
#include "tests/support/FaceKit.h"

#include <gtest/gtest.h>

namespace
{
using namespace meridian;

constexpr int canvasWidth = 400;
// Spans x 50 to 350 on the 400 pixel canvas, so text that overruns either edge still shows up as
// ink in the margin.
const juce::Rectangle<float> area { 50.0f, 10.0f, 300.0f, 40.0f };

juce::Image spaced (const juce::String& text, int flags, float spacing)
{
    juce::Image image (juce::Image::ARGB, canvasWidth, 60, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    face::drawSpacedText (g, text, face::faceFont (24.0f), flags, area, spacing);
    return image;
}

// The ink of a lone glyph drawn at x 0: its side bearings, to place expectations on ink.
test::InkSpan inkOfGlyphAtZero (const juce::String& glyph)
{
    juce::Image image (juce::Image::ARGB, 100, 60, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    face::drawSpacedText (g, glyph, face::faceFont (24.0f), juce::Justification::centredLeft,
                          { 0.0f, 10.0f, 100.0f, 40.0f }, 0.0f);
    return test::inkColumns (image);
}

TEST (DrawSpacedText, RightAlignedSpacedTextEndsAtTheRightEdgeAndCentredIsCentredWithGaps)
{
    const auto font = face::faceFont (24.0f);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, "LOAD", 0, 0);
    const auto& last = glyphs.getGlyph (3);
    const float boxRight = last.getLeft() + last.getBounds().getWidth();
    // Four glyphs have three gaps: the width of the plain line plus 3 × 2.4 = 7.2 pixels.
    const float total = boxRight - glyphs.getGlyph (0).getLeft() + 3 * 0.1f * 24.0f;

    // The last glyph's ink ends where it ends in its own box, moved so that box meets the edge.
    const auto lastInk = inkOfGlyphAtZero ("D");
    // Width of the "D" box from the glyph's origin, to be compared with where its ink ends.
    const float dBox = [&] {
        juce::GlyphArrangement d;
        d.addLineOfText (font, "D", 0, 0);
        return d.getGlyph (0).getBounds().getRight() - d.getGlyph (0).getLeft();
    }();
    const auto right = test::inkColumns (spaced ("LOAD", juce::Justification::centredRight, 0.1f));
    EXPECT_NEAR ((float) right.last, area.getRight() - (dBox - (float) lastInk.last), 1.0f);

    const auto left = test::inkColumns (spaced ("LOAD", juce::Justification::centredLeft, 0.1f));
    const auto centred = test::inkColumns (spaced ("LOAD", juce::Justification::centred, 0.1f));
    // Both drawings begin with the same "L", so its bearing cancels out. What remains is the free
    // space, all of it for right alignment and half of it for centring.
    EXPECT_NEAR ((float) (right.first - left.first), area.getWidth() - total, 1.0f);
    EXPECT_NEAR ((float) (centred.first - left.first), (area.getWidth() - total) / 2.0f, 1.0f);
}

TEST (DrawSpacedText, SpacingWidensByOneGapPerPairAndALoneGlyphGetsNone)
{
    const auto plain = test::inkColumns (spaced ("DSP", juce::Justification::centredLeft, 0.0f));
    const auto wide = test::inkColumns (spaced ("DSP", juce::Justification::centredLeft, 0.1f));
    EXPECT_EQ (wide.first, plain.first);
    // Three glyphs have two gaps, so the ink ends 4.8 pixels further right.
    EXPECT_NEAR ((float) (wide.last - plain.last), 2 * 0.1f * 24.0f, 1.0f);

    // The values are JUCE's centredLeft, centredRight and centred. A gap wrongly added to the lone
    // glyph would be 48 pixels at spacing 2, enough to shift the ink in the right and centred
    // cases.
    for (int flags : { 33, 34, 36 })
        EXPECT_EQ (test::inkColumns (spaced ("W", flags, 0.0f)).last, test::inkColumns (spaced ("W", flags, 2.0f)).last)
            << flags;
    EXPECT_TRUE (test::inkColumns (spaced ("", 36, 0.1f)).empty());
}

TEST (DrawThickText, ThicknessZeroIsPlainTextAndTooWideTextStopsAtTheLastGlyphThatFits)
{
    const auto font = face::faceFont (20.0f);
    const juce::Rectangle<float> box { 20.0f, 5.0f, 60.0f, 30.0f };
    juce::Image thin (juce::Image::ARGB, 100, 40, true, juce::SoftwareImageType());
    juce::Image reference (juce::Image::ARGB, 100, 40, true, juce::SoftwareImageType());
    {
        juce::Graphics g (thin);
        g.setColour (juce::Colours::white);
        face::drawThickText (g, "AMP", font, box, 0.0f);
        juce::Graphics r (reference);
        r.setColour (juce::Colours::white);
        r.setFont (font);
        // The last argument turns the ellipsis off, so the reference holds only the three letters.
        r.drawText ("AMP", box, juce::Justification::centred, false);
    }
    EXPECT_EQ (test::inkCount (thin), test::inkCount (reference));

    juce::Image thick (juce::Image::ARGB, 100, 40, true, juce::SoftwareImageType());
    juce::Graphics g (thick);
    g.setColour (juce::Colours::white);
    face::drawThickText (g, "CABINET MICROPHONE", font, box, 2.0f);
    const auto ink = test::inkColumns (thick);
    // The edge checks mean something only if some ink was drawn.
    ASSERT_FALSE (ink.empty());
    // Thickness 2 may spill over the box by 2 pixels a side, so ink is allowed from 18 to 82.
    EXPECT_GE (ink.first, (int) box.getX() - 2);
    EXPECT_LE (ink.last, (int) box.getRight() + 2);
}
} // namespace
