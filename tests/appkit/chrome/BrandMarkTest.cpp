/*
 * Checks a brand mark made of a logo, two text lines and a picture, from the recoloured logo
 * drawables through the layout arithmetic to painted pixels and mouse handling. The layout comes
 * from the component height and the measured ink of the two lines, and the painting tests use its
 * rectangles to know where ink may appear. Logo data that cannot be parsed yields a null drawable,
 * and the mark then paints its text alone. Ink figures must be in place before a layout is asked
 * for, either set by hand or through measure().
 */
#include "appkit/chrome/BrandMark.h"
#include "appkit/chrome/LogoDrawables.h"
#include "resources/LogoResources.h"
#include "tests/support/FaceKit.h"

#include <gtest/gtest.h>

#include <map>

using namespace quillmark::appkit::chrome;
using meridian::test::inkCount;
using meridian::test::mouseAt;
using meridian::test::paintComponent;

namespace
{
/** Counts the plain fills of a drawable tree by colour. */
void countFills (const juce::Drawable& drawable, std::map<juce::uint32, int>& counts)
{
    // Gradient and image fills are not counted. The children are visited whether or not this node
    // is a shape, since groups carry no fill but hold shapes.
    if (const auto* shape = dynamic_cast<const juce::DrawableShape*> (&drawable))
        if (shape->getFill().isColour())
            ++counts[shape->getFill().colour.getARGB()];
    for (auto* child : drawable.getChildren())
        if (const auto* part = dynamic_cast<const juce::Drawable*> (child))
            countFills (*part, counts);
}

std::map<juce::uint32, int> fillsOf (const juce::Drawable& drawable)
{
    std::map<juce::uint32, int> counts;
    countFills (drawable, counts);
    return counts;
}

/** The about panel's mark for this edition, measured in the shared UI font. */
void makeEditionMark (BrandMark& mark)
{
    mark.vendor = "Tolland Rook";
    mark.name = "Vesper Amp";
    mark.pageUrl = "https://tollandrook.example/vesper-amp";
    mark.vendorColour = juce::Colour (0xffac93ff);
    mark.nameColour = juce::Colours::white;
    mark.nameHoverColour = juce::Colour (0xffff8a3d);
    // Comes after the names are set, because it supplies the ink and font figures that layoutFor
    // needs for these texts.
    mark.measure();
}

/** A stand-in product picture: a violet disc with a lighter ring. */
void drawPicture (juce::Graphics& g, juce::Rectangle<float> square, bool hovered)
{
    // Only the disc's opacity depends on hovering; the ring is the same in both states.
    g.setColour (juce::Colour (0xff9778ff).withAlpha (hovered ? 1.0f : 0.85f));
    g.fillEllipse (square.reduced (square.getWidth() * 0.08f));
    g.setColour (juce::Colour (0xffece9f6));
    g.drawEllipse (square.reduced (square.getWidth() * 0.2f), square.getWidth() * 0.05f);
}
} // namespace

TEST (BrandMark, TheLogoIsRecolouredOncePerColour)
{
    LogoDrawables logos (BinaryData::rooklogo_svg, (std::size_t) BinaryData::rooklogo_svgSize);
    const auto white = logos.forColour (juce::Colours::white);
    ASSERT_NE (white, nullptr);
    const auto original = fillsOf (*white);
    // The logo uses four flat colours. These counts are the baseline for the recoloured copies:
    // each group must keep its number of shapes and change only its colour.
    EXPECT_EQ (original.at (0xffffffff), 11);
    EXPECT_EQ (original.at (0xff999999), 10);
    EXPECT_EQ (original.at (0xff444444), 4);
    EXPECT_EQ (original.at (0xff000000), 14);
    // White is served by the original, so it does not count as a recolouring.
    EXPECT_EQ (logos.recolourCount(), 0);

    const auto violet = logos.forColour (juce::Colour (0xff9778ff));
    ASSERT_NE (violet, nullptr);
    const auto fills = fillsOf (*violet);
    EXPECT_EQ (fills.at (0xff9778ff), 11);
    // Channels are scaled and rounded: 0x97 is 151, times 0.8 is 120.8, giving 121 or 0x79. For
    // the darker group 151 times 0.45 is 67.95, giving 68 or 0x44. Black stays black.
    EXPECT_EQ (fills.at (juce::Colour::fromRGB (0x79, 0x60, 0xcc).getARGB()), 10) << "0.8 of the colour";
    EXPECT_EQ (fills.at (juce::Colour::fromRGB (0x44, 0x36, 0x73).getARGB()), 4) << "0.45 of the colour";
    EXPECT_EQ (fills.at (0xff000000), 14);
    EXPECT_EQ (fillsOf (*white), original) << "the white original is not touched";

    const auto halfViolet = logos.forColour (juce::Colour (0x809778ff));
    EXPECT_EQ (fillsOf (*halfViolet).at (0x809778ff), 11) << "the colour's alpha is kept";
    // Compares the drawables by identity: a repeated colour returns the one already made. The
    // count is therefore 2, for the violet and the half-transparent violet.
    EXPECT_EQ (logos.forColour (juce::Colour (0xff9778ff)), violet);
    EXPECT_EQ (logos.recolourCount(), 2);
    EXPECT_EQ (logoDrawable (juce::Colour (0xff9778ff)), logoDrawable (juce::Colour (0xff9778ff)));
}

TEST (BrandMark, DamagedLogosGiveNoDrawable)
{
    const juce::String whole (BinaryData::rooklogo_svg, (size_t) BinaryData::rooklogo_svgSize);
    const std::string cut = whole.substring (0, whole.length() / 2).toStdString();
    // The cases cover no data, a document cut in half, an unfinished tag, plain text, and
    // well-formed markup whose root is not svg.
    const std::string cases[] = { "", cut, "<svg", "not a document", "<html><body/></html>" };
    for (const auto& bytes : cases)
    {
        SCOPED_TRACE (bytes.substr (0, 20));
        LogoDrawables logos (bytes.data(), bytes.size());
        EXPECT_EQ (logos.forColour (juce::Colours::white), nullptr);
        // A second colour is asked for because recolouring starts from the parsed original, which
        // is null here.
        EXPECT_EQ (logos.forColour (juce::Colours::red), nullptr);
    }
}

TEST (BrandMark, LayoutFollowsTheHeightAndTheInk)
{
    BrandMark mark;
    mark.ascenderFraction = 0.7f;
    mark.descenderFraction = 0.2f;
    // Width, ascent and descent of the ink, measured at a font height of 100; the baseline check
    // below divides by 100 for that reason.
    mark.vendorInk = { 200.0f, 70.0f, 0.0f };
    mark.nameInk = { 100.0f, 70.0f, 20.0f };

    // Eleven pixels of the height are margin, 5 of them above the logo, so at 11 the logo has no
    // height left and there is no layout.
    EXPECT_FALSE (mark.layoutFor (11.0f).has_value());
    EXPECT_FALSE (mark.layoutFor (0.0f).has_value());
    EXPECT_EQ (mark.preferredWidth (11), 36) << "no text part: (0 + 18) * 2";

    const auto wide = mark.layoutFor (77.0f);
    ASSERT_TRUE (wide.has_value());
    // The logo side is 77 - 11 = 66 and the divisor is 0.9 * 1.6 + 1.0 = 2.44, so s is about 27.05
    // and the name height about 43.28.
    const float s = 66.0f / ((0.7f + 0.2f) * 1.6f + 0.7f + 0.3f);
    EXPECT_NEAR (wide->vendorHeight, s, 1e-4);
    // The name is scaled to match the vendor line's ink width. The ratio here is 200 / 100 = 2,
    // above the limit of 1.6.
    EXPECT_NEAR (wide->nameHeight, 1.6f * s, 1e-4) << "ratio 2 clamps to the line factor";
    EXPECT_EQ (wide->logoSquare, juce::Rectangle<float> (47.0f, 5.0f, 66.0f, 66.0f));
    EXPECT_NEAR (wide->textX, 47.0f + 66.0f + 18.0f, 1e-4);
    EXPECT_NEAR (wide->pictureSquare.getX(), wide->textX + std::max (wide->vendorLineWidth, wide->nameLineWidth) + 18.0f, 1e-3);
    // The descent must stay inside the logo's bottom edge at 71. Here it reaches 20 / 100 * 43.28,
    // about 8.66, below the baseline.
    EXPECT_LE (wide->nameBaseline + mark.nameInk.descent / 100.0f * wide->nameHeight, 5.0f + 66.0f + 1e-3f);

    mark.vendorInk.width = 50.0f;
    ASSERT_TRUE (mark.layoutFor (77.0f).has_value());
    // The same s applies although the name is now smaller, because s is worked out from the line
    // factor and not from the clamped ratio: 0.9 * 27.05 is about 24.34.
    EXPECT_NEAR (mark.layoutFor (77.0f)->nameHeight, 0.9f * s, 1e-4) << "ratio 0.5 clamps to 0.9";

    mark.vendorInk.width = 100.0f;
    mark.compact = true;
    const auto compact = mark.layoutFor (40.0f);
    ASSERT_TRUE (compact.has_value());
    EXPECT_TRUE (compact->pictureSquare.isEmpty());
    const float textWidth = std::max (compact->vendorLineWidth, compact->nameLineWidth) + 2.0f;
    // In compact form the width is the logo side, 40 - 11 = 29, a gap of 10 and the text with 2 to
    // spare; the picture takes no room.
    EXPECT_EQ (mark.preferredWidth (40), (int) std::ceil (29.0f + 10.0f + textWidth));

    mark.overhang = 10.0f;
    // The overhang is the logo's left offset. A caller has to add it to the preferred width, as
    // the painting tests do with their 47.
    EXPECT_EQ (mark.layoutFor (40.0f)->logoSquare.getX(), 10.0f);
    EXPECT_EQ (mark.preferredWidth (40), (int) std::ceil (29.0f + 10.0f + textWidth)) << "the overhang is not counted";

    // Each entry spoils one input: zero or negative font fractions, a line factor under the 0.9
    // minimum, empty ink, and values that are huge or not a number. Any of them must give no
    // layout instead of a distorted one.
    const std::function<void (BrandMark&)> breakers[] = {
        [] (BrandMark& m) { m.ascenderFraction = 0.0f; },          [] (BrandMark& m) { m.descenderFraction = -0.1f; },
        [] (BrandMark& m) { m.lineFactor = 0.8f; },                [] (BrandMark& m) { m.vendorInk.width = 0.0f; },
        [] (BrandMark& m) { m.nameInk.ascent = 0.0f; },            [] (BrandMark& m) { m.nameInk.width = 1e31f; },
        [] (BrandMark& m) { m.vendorInk.ascent = std::nanf (""); }, [] (BrandMark& m) { m.vendorInk.ascent = 400.0f; },
    };
    for (const auto& breaker : breakers)
    {
        // A fresh mark for each breaker, shown to be valid first, so that the refusal can come
        // only from the one change.
        BrandMark broken;
        broken.ascenderFraction = 0.7f;
        broken.descenderFraction = 0.2f;
        broken.vendorInk = { 100.0f, 70.0f, 0.0f };
        broken.nameInk = { 100.0f, 70.0f, 20.0f };
        ASSERT_TRUE (broken.layoutFor (60.0f).has_value());
        breaker (broken);
        EXPECT_FALSE (broken.layoutFor (60.0f).has_value());
    }
}

TEST (BrandMark, PaintsLogoLinesAndPictureInTheirSquares)
{
    BrandMark mark;
    makeEditionMark (mark);
    mark.draw = drawPicture;
    const int height = 77;
    mark.setSize (mark.preferredWidth (height) + 47, height);
    const auto layout = mark.layoutFor ((float) height);
    ASSERT_TRUE (layout.has_value());

    const auto ground = juce::Colour (0xff111119);
    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const auto image = paintComponent (mark, scale, ground);
        meridian::test::shotIfAsked (image, "brand-mark-" + juce::String (scale, 0));
        // Turns layout units into image pixels and rounds outwards, so partly covered edge pixels
        // are included.
        const auto at = [scale] (juce::Rectangle<float> r) { return (r * scale).getSmallestIntegerContainer(); };
        // Ink is an area, so the threshold grows with the square of the scale: 1000 pixels at
        // scale 1, 4000 at scale 2.
        EXPECT_GT (inkCount (image, ground, 40, at (layout->logoSquare)), 1000 * scale * scale);
        EXPECT_GT (inkCount (image, ground, 40, at (layout->pictureSquare)), 1000 * scale * scale);
        const auto text = juce::Rectangle<float> (layout->textX, 5.0f, std::max (layout->vendorLineWidth, layout->nameLineWidth), 66.0f);
        EXPECT_GT (inkCount (image, ground, 40, at (text)), 300 * scale * scale);
        // Nothing outside the mark's squares and lines.
        const auto inks = meridian::test::inkColumns (image, ground);
        // One pixel of slack for rounding and smoothed edges. The rows below run from 5 to 71,
        // which is the top margin plus the logo's 66.
        EXPECT_GE (inks.first, (int) (47 * scale) - 1);
        EXPECT_LE (inks.last, (int) std::ceil (layout->pictureSquare.getRight() * scale));
        const auto rows = meridian::test::inkRows (image, ground);
        EXPECT_GE (rows.first, (int) (5 * scale) - 1);
        EXPECT_LE (rows.last, (int) std::ceil (71 * scale));
    }

    // The vendor line's ink is as wide as the name line's (the name is sized to it).
    EXPECT_NEAR (layout->vendorLineWidth, layout->nameLineWidth, 0.5f);
}

TEST (BrandMark, ADamagedLogoLeavesTheTextOnly)
{
    BrandMark mark;
    makeEditionMark (mark);
    const std::string damaged = "<svg viewBox='0 0 850 865'><path d='M0 0L";
    // Shared because the lambda below keeps a copy, so the drawables live as long as the mark can
    // call it.
    auto logos = std::make_shared<LogoDrawables> (damaged.data(), damaged.size());
    mark.logo = [logos] (juce::Colour colour) { return logos->forColour (colour); };
    mark.setSize (mark.preferredWidth (60) + 47, 60);
    const auto layout = mark.layoutFor (60.0f);
    ASSERT_TRUE (layout.has_value());

    const auto image = paintComponent (mark, 1.0f, juce::Colours::black);
    meridian::test::shotIfAsked (image, "brand-mark-damaged-logo");
    // The logo's square stays reserved and empty; the text does not move left to fill it.
    EXPECT_EQ (inkCount (image, juce::Colours::black, 40, layout->logoSquare.getSmallestIntegerContainer()), 0);
    // Moves a logo-sized square to where the text starts, to show that the lines are still
    // painted.
    EXPECT_GT (inkCount (image, juce::Colours::black, 40, layout->logoSquare.withX (layout->textX).getSmallestIntegerContainer()), 300);

    mark.setSize (200, 11);
    EXPECT_EQ (inkCount (paintComponent (mark, 1.0f, juce::Colours::black), juce::Colours::black), 0) << "too low to draw";
}

TEST (BrandMark, HoverBrightensTheLinesAndAClickInsideOpensThePage)
{
    BrandMark mark;
    makeEditionMark (mark);
    mark.setSize (mark.preferredWidth (60) + 47, 60);
    std::vector<juce::String> opened;
    // Records the address in place of opening it, so the clicks below can be counted.
    mark.openPage = [&] (const juce::URL& url) { opened.push_back (url.toString (true)); };

    const auto calm = paintComponent (mark, 1.0f, juce::Colours::black);
    mark.mouseEnter (mouseAt (mark, { 100.0f, 30.0f }));
    EXPECT_TRUE (mark.hovered);
    const auto lit = paintComponent (mark, 1.0f, juce::Colours::black);
    EXPECT_GT (meridian::test::inkCount (lit, juce::Colours::black, 40), 0);
    int changed = 0;
    for (int y = 0; y < calm.getHeight(); ++y)
        for (int x = 0; x < calm.getWidth(); ++x)
            changed += meridian::test::colourDistance (calm.getPixelAt (x, y), lit.getPixelAt (x, y)) > 30;
    EXPECT_GT (changed, 100);
    mark.mouseExit (mouseAt (mark, { -5.0f, 30.0f }));
    EXPECT_FALSE (mark.hovered);

    // The release point decides: 5 pixels past the right edge opens nothing.
    mark.mouseUp (mouseAt (mark, { (float) mark.getWidth() + 5.0f, 30.0f }));
    EXPECT_TRUE (opened.empty()) << "released outside";
    mark.mouseUp (mouseAt (mark, { 60.0f, 30.0f }));
    ASSERT_EQ (opened.size(), 1u);
    EXPECT_EQ (opened.front(), "https://tollandrook.example/vesper-amp");
    // An empty std::function throws when called, so the mark has to test the hook before using it;
    // getting past the next line is the check.
    mark.openPage = nullptr;
    mark.mouseUp (mouseAt (mark, { 60.0f, 30.0f }));
}
