/*
 * Checks an emblem that is invisible at rest and lights when the pointer enters it. Entering
 * starts a glow spring, the timer moves it, and painting at a visible glow asks the logo mask for
 * a picture at the current scale, built on demand and kept. With a lamp colour set, litImage gives
 * a coloured picture made from that mask. The areas and the hit path are in the parent's
 * coordinates, while mouse events and painted pixels are in the emblem's own, 50 and 40 less.
 */
#include "face/widgets/Emblem.h"
#include "face/widgets/LogoMask.h"
#include "resources/LogoResources.h"
#include "tests/support/FaceKit.h"
#include "tests/support/RepaintCounter.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using namespace meridian;
using test::mouseAt;

std::unique_ptr<juce::Drawable> compiledLogo()
{
    return face::LogoMask::parse (BinaryData::rooklogo_svg, (size_t) BinaryData::rooklogo_svgSize);
}

/** An emblem over a sibling, in a parent, with its own logo mask so counts start at zero. */
struct EmblemRig
{
    // The emblem is added last and so lies in front; a point it refuses falls through to beneath.
    juce::Component parent, beneath;
    face::LogoMask logo { compiledLogo() };
    face::Emblem emblem;
    int clicks = 0;

    EmblemRig()
    {
        parent.setBounds (0, 0, 300, 300);
        parent.setVisible (true);
        beneath.setBounds (0, 0, 300, 300);
        parent.addAndMakeVisible (beneath);
        parent.addAndMakeVisible (emblem);
        emblem.setBounds (50, 40, 200, 220);
        emblem.logo = &logo;
        emblem.logoArea = { 100, 90, 100, 102 };
        emblem.hitArea.addTriangle (150, 50, 240, 250, 60, 250);
        emblem.onClick = [this] { ++clicks; };
    }

    int settle()
    {
        int ticks = 0;
        while (emblem.isTimerRunning() && ticks < 600)
        {
            emblem.timerCallback();
            ++ticks;
        }
        return ticks;
    }

    // Settling matters: right after mouseEnter the glow is still near 0, and a paint would draw
    // little or nothing.
    void hover()
    {
        emblem.mouseEnter (mouseAt (emblem, { 100, 100 }, {}));
        settle();
    }
};

TEST (Emblem, AtRestItPaintsNothingAndHoveredTheLogoLights)
{
    EmblemRig rig;
    EXPECT_EQ (test::inkCount (test::paintComponent (rig.emblem, 1.0f), {}, 0), 0);
    // A paint at rest must leave before it touches the mask, so the count is still 0.
    EXPECT_EQ (rig.logo.renderCount(), 0);

    rig.emblem.mouseEnter (mouseAt (rig.emblem, { 100, 100 }, {}));
    const int ticks = rig.settle();
    EXPECT_LE (ticks, 60) << "the light settles within a second";
    EXPECT_FALSE (rig.emblem.isTimerRunning());
    EXPECT_FLOAT_EQ (rig.emblem.glow(), 1.0f);
    const auto lit = test::paintComponent (rig.emblem, 2.0f);
    test::shotIfAsked (lit, "emblem-plain");
    const auto rows = test::inkRows (lit, {}, 10), columns = test::inkColumns (lit, {}, 10);
    EXPECT_GE (columns.first, 100);  // inside the logo area, 50..150 in the emblem at scale 2
    EXPECT_LE (columns.last, 300);
    EXPECT_GE (rows.first, 100);
    EXPECT_GT (test::inkCount (lit, {}, 10), 2000);

    rig.emblem.mouseExit (mouseAt (rig.emblem, { 100, 100 }, {}));
    rig.settle();
    EXPECT_FALSE (rig.emblem.isTimerRunning());
    EXPECT_FLOAT_EQ (rig.emblem.glow(), 0.0f);
    EXPECT_EQ (test::inkCount (test::paintComponent (rig.emblem, 1.0f), {}, 0), 0);

    // Set by hand with no timer running, the value stays put for the paint. 0.0039 × 255 is 0.99,
    // less than one step of an 8-bit alpha.
    rig.emblem.glowSpring.value = 0.0039f; // below the visible floor nothing is drawn
    EXPECT_EQ (test::inkCount (test::paintComponent (rig.emblem, 1.0f), {}, 0), 0);
}

TEST (Emblem, OutsideItsPathThePointerReachesTheComponentBeneath)
{
    EmblemRig rig;
    // At y = 200 the triangle reaches from 82.5 to 217.5, so 150 is inside; at y = 60 it spans
    // just 145.5 to 154.5, which leaves 70 out.
    EXPECT_EQ (rig.parent.getComponentAt (150, 200), &rig.emblem);
    EXPECT_EQ (rig.parent.getComponentAt (70, 60), &rig.beneath); // inside the bounds, outside the triangle
    EXPECT_EQ (rig.parent.getComponentAt (20, 20), &rig.beneath);

    // The place of the release decides, with no mouseDown before it; it is tested against the path
    // after 50 and 40 are added.
    rig.emblem.mouseUp (mouseAt (rig.emblem, { 100, 160 }));  // parent (150, 200)
    EXPECT_EQ (rig.clicks, 1);
    rig.emblem.mouseUp (mouseAt (rig.emblem, { 20, 20 }));    // parent (70, 60): outside
    EXPECT_EQ (rig.clicks, 1);
}

TEST (Emblem, AScaleChangeRebuildsTheMaskAndTheLitImageOnce)
{
    EmblemRig rig;
    rig.hover();
    for (float scale : { 1.0f, 1.0f, 2.0f, 2.0f })
        test::paintComponent (rig.emblem, scale);
    // Four paints give two renders, as the second paint at a scale reuses the first one's mask.
    // The mask now held is the last: 100 × 102 at scale 2.
    EXPECT_EQ (rig.logo.renderCount(), 2);
    EXPECT_EQ (rig.logo.image().getWidth(), 200);
    EXPECT_EQ (rig.logo.image().getHeight(), 204);

    rig.emblem.lampColour = juce::Colour (0xff9778ffu);
    const auto first = rig.emblem.litImage (2.0f);
    ASSERT_TRUE (first.isValid());
    EXPECT_EQ (first.getWidth(), 200 + 2 * 10);
    EXPECT_EQ (rig.emblem.litImage (2.0f).getPixelData(), first.getPixelData());
    EXPECT_EQ (rig.logo.renderCount(), 2);
    const auto one = rig.emblem.litImage (1.0f);
    // first is still alive, so its pixel memory cannot have been reused, and a different address
    // proves a new image.
    EXPECT_NE (one.getPixelData(), first.getPixelData());
    EXPECT_EQ (one.getWidth(), 100 + 2 * 5);
    // Scale 1 was rendered before, yet asking for it again costs a third render: the mask holds
    // one scale at a time.
    EXPECT_EQ (rig.logo.renderCount(), 3);
    const auto painted = test::paintComponent (rig.emblem, 1.0f);
    test::shotIfAsked (painted, "emblem-lamp");
    EXPECT_EQ (rig.logo.renderCount(), 3);
    EXPECT_GT (test::inkCount (painted, {}, 10), 1000);
}

TEST (Emblem, TheStyledLitLookFillsThePlateAndGlows)
{
    EmblemRig rig;
    rig.hover();
    rig.emblem.lampColour = juce::Colour (0xff9778ffu);
    rig.emblem.litStyle.centreColour = juce::Colour (0xffffffffu);
    rig.emblem.litStyle.rimColour = juce::Colour (0xffb9a6ffu);
    rig.emblem.litStyle.wideGlowColour = juce::Colour (0x809778ffu);
    rig.emblem.litStyle.tightGlowColour = juce::Colour (0xc0d9c8ffu);
    rig.emblem.litStyle.plateColour = juce::Colour (0x409778ffu);
    EXPECT_EQ (rig.emblem.litBox(), juce::Rectangle<float> (60, 50, 180, 200));
    const auto image = rig.emblem.litImage (2.0f);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 360);
    EXPECT_EQ (image.getHeight(), 400);
    // Pixel (180, 380) is parent point (150, 240), below the logo area's end at 192 and 10 above
    // the base, so its ink is not the logo's own. Pixel (10, 10) is (65, 55), where the triangle
    // is 4.5 wide.
    EXPECT_GT (image.getPixelAt (180, 380).getAlpha(), 0);   // the plate near the triangle's base
    EXPECT_EQ (image.getPixelAt (10, 10).getAlpha(), 0);      // outside the triangle
    const auto painted = test::paintComponent (rig.emblem, 2.0f);
    test::shotIfAsked (painted, "emblem-styled");
    EXPECT_GT (test::inkCount (painted, {}, 10), 5000);
}

TEST (Emblem, AZeroWidthLogoAreaGivesAnEmptyMaskAndNothingDrawn)
{
    EmblemRig rig;
    rig.hover();
    // The glow is already full, so a blank picture comes from the empty width. It is tried without
    // a lamp colour and then with one.
    rig.emblem.logoArea = { 100, 90, 0, 102 };
    EXPECT_EQ (test::inkCount (test::paintComponent (rig.emblem, 2.0f), {}, 0), 0);
    EXPECT_FALSE (rig.logo.image().isValid());
    rig.emblem.lampColour = juce::Colour (0xff9778ffu);
    EXPECT_FALSE (rig.emblem.litImage (2.0f).isValid());
}

TEST (Emblem, ADamagedOrEmptyLogoDrawsNothing)
{
    const juce::String svg (BinaryData::rooklogo_svg, (size_t) BinaryData::rooklogo_svgSize);
    // Half the text leaves the root element unclosed, so it is not well-formed XML. The html case
    // is well-formed but has another root, which a check of the XML alone would let through.
    const auto truncated = svg.substring (0, svg.length() / 2);
    const juce::String broken[] = { {}, truncated, "<svg", "not a logo at all", "<html><body/></html>" };
    for (const auto& bytes : broken)
    {
        EXPECT_EQ (face::LogoMask::parse (bytes.toRawUTF8(), bytes.getNumBytesAsUTF8()), nullptr) << bytes.length();
        EmblemRig rig;
        face::LogoMask damaged (face::LogoMask::parse (bytes.toRawUTF8(), bytes.getNumBytesAsUTF8()));
        rig.emblem.logo = &damaged;
        rig.hover();
        EXPECT_FALSE (damaged.hasLogo());
        EXPECT_EQ (test::inkCount (test::paintComponent (rig.emblem, 1.0f), {}, 0), 0);
        rig.emblem.lampColour = juce::Colour (0xff9778ffu);
        EXPECT_FALSE (rig.emblem.litImage (1.0f).isValid());
    }
}

TEST (Emblem, TheCompiledInLogoIsGreyscaleInThreeShadesOnClearGround)
{
    const juce::String svg (BinaryData::rooklogo_svg, (size_t) BinaryData::rooklogo_svgSize);
    EXPECT_TRUE (svg.contains ("id=\"tolland-rook-logo\""));
    EXPECT_TRUE (svg.contains ("viewBox=\"0 0 850 865\""));
    const auto drawable = compiledLogo();
    ASSERT_NE (drawable, nullptr);
    EXPECT_GT (drawable->getDrawableBounds().getWidth(), 800.0f);

    face::LogoMask& shared = face::sharedLogoMask();
    ASSERT_TRUE (shared.hasLogo());
    // This call builds the mask, so it has to come before image is read. 170 × 173 is the view box
    // of 850 × 865 divided by 5, which keeps its proportions.
    face::makeLogoMask (1.0f, { 0, 0, 170, 173 });
    const auto& mask = shared.image();
    ASSERT_TRUE (mask.isValid());
    EXPECT_EQ (mask.getFormat(), juce::Image::SingleChannel);
    std::set<int> shades; // alpha values of the flat areas: black, #444, #999, white
    const juce::Image::BitmapData pixels (mask, juce::Image::BitmapData::readOnly);
    int white = 0;
    for (int y = 0; y < mask.getHeight(); ++y)
        for (int x = 0; x < mask.getWidth(); ++x)
        {
            const int a = *pixels.getPixelPointer (x, y);
            white += a == 255;
            // Blended edge pixels take values in between; they are passed over, and exact matches
            // enter the set.
            for (int shade : { 0, 0x44, 0x99, 0xff })
                if (a == shade)
                    shades.insert (shade);
        }
    EXPECT_EQ (shades.size(), 4u);
    EXPECT_GT (white, 1000);
    EXPECT_EQ (*pixels.getPixelPointer (2, 2), 0); // the corner outside the seal is clear
    test::shotIfAsked (juce::Image (mask).convertedToFormat (juce::Image::ARGB), "logo-mask");
}
} // namespace
