/*
 * Paints the cockpit picture into images off screen and checks it pixel by pixel, with coordinates
 * in board units. Each painting test builds a fresh PictureRig, sets its state through setHistory,
 * setNames or setLayout, then paints and measures the result with near, maxAlpha or the ink
 * helpers. Apart from the last test, the rigs use empty art, so the ground stays transparent and
 * the measured ink is the picture's own. The caching test paints nothing and compares cache keys
 * instead.
 */
#include "face/text/FaceTypeface.h"
#include "resources/Palette.h"
#include "tests/support/FaceKit.h"
#include "tests/support/GeneratedCockpitArt.h"
#include "vesper/Cockpit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace meridian;

// The static lives until the program ends, so the reference stays valid for a rig that takes it as
// its default argument.
const face::CockpitArt& noArt()
{
    static const face::CockpitArt empty;
    return empty;
}

struct PictureRig
{
    explicit PictureRig (const face::CockpitArt& art = noArt()) : picture (art)
    {
        // At the design size one board unit is one pixel at scale 1. The coordinates in the tests
        // rely on this, so the bounds must be set before painting.
        picture.setBounds (0, 0, face::Picture::designWidth, face::Picture::designHeight);
    }
    juce::Image paint (float scale = 1.0f) { return test::paintComponent (picture, scale); }
    meridian::vesper::Cockpit picture;
};

// Pixels of an area (board units at a scale) within tolerance of a colour.
int near (const juce::Image& image, juce::Rectangle<float> area, juce::Colour colour, float scale = 1.0f, int tolerance = 24)
{
    const auto pixels = (area * scale).getSmallestIntegerContainer();
    // inkCount counts the pixels that differ from the given colour, so taking it from the whole
    // area leaves those that match. A lamp box of 16 × 2 units has 32 pixels at scale 1, so a
    // demand for more than 20 asks for nearly two thirds of it.
    return pixels.getWidth() * pixels.getHeight() - test::inkCount (image, colour, tolerance, pixels);
}

// Edge pixels of a stroke are only partly covered, so the strongest alpha is the one that shows
// the opacity it was drawn with. The area is in image pixels and is not scaled. An empty area
// gives 0.
int maxAlpha (const juce::Image& image, juce::Rectangle<int> area)
{
    int most = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            most = std::max (most, (int) image.getPixelAt (x, y).getAlpha());
    return most;
}

TEST (Cockpit, TheActiveRegisterIsLitOrangeWithItsLampAndNoOtherIs)
{
    const float lampX[] { 834.0f, 901.0f, 967.0f, 1035.0f };
    const float letterX[] { 793.0f, 860.0f, 926.0f, 994.0f };
    // The values -1, 4 and 99 lie outside the four registers. For them lit is false in every pass,
    // so they must light nothing rather than wrap round or read past the end.
    for (const int active : { 0, 1, 2, 3, -1, 4, 99 })
    {
        SCOPED_TRACE (active);
        PictureRig rig;
        rig.picture.setHistory (false, false, active);
        const auto image = rig.paint();
        for (int i = 0; i < 4; ++i)
        {
            const bool lit = i == active;
            // Comparing the result of the test with lit checks both directions: the active lamp
            // needs more than 20 orange pixels, and any other lamp must stay at 20 or below.
            EXPECT_EQ (near (image, { lampX[i] - 8.0f, 28.0f, 16.0f, 2.0f }, orange) > 20, lit) << "lamp " << i;
            EXPECT_EQ (near (image, { letterX[i], 47.0f, 24.0f, 26.0f }, orange) > 10, lit) << "letter " << i;
            // Without this line a letter that was not drawn at all would pass as unlit. The ground
            // is clear, so an unlit letter keeps its own alpha in the image and is compared with
            // lilac at 0.8.
            EXPECT_GT (near (image, { letterX[i], 47.0f, 24.0f, 26.0f }, lit ? orange : lilac.withAlpha (0.8f)), 10);
        }
    }
}

TEST (Cockpit, UndoAtFullStrengthWithItsLampAndRedoDimWithout)
{
    PictureRig rig;
    rig.picture.setHistory (true, false, 0);
    const auto image = rig.paint();
    EXPECT_GT (near (image, { 618.0f, 28.0f, 16.0f, 2.0f }, orange), 20) << "undo lamp";
    EXPECT_EQ (near (image, { 718.0f, 28.0f, 16.0f, 2.0f }, orange), 0) << "no redo lamp";
    // The strip covers the two columns just left of the redo lamp's box, which starts at 718. It
    // shows that an unlit lamp still has its housing, and that the zero above does not come from
    // looking in the wrong place.
    EXPECT_GT (near (image, { 716.0f, 26.0f, 2.0f, 6.0f }, juce::Colour (0xff3a3843u)), 3) << "the redo lamp's dark housing";
    EXPECT_EQ (maxAlpha (image, { 585, 48, 25, 25 }), 255) << "undo arrow";
    // 0.35 × 255 is 89.25, hence 89 with a tolerance of 2.
    EXPECT_NEAR (maxAlpha (image, { 687, 57, 4, 6 }), 89, 2) << "redo arrow at 0.35, on its arc at nine o'clock";
    const auto undoArrow = test::inkColumns (image, juce::Colours::transparentBlack, 40, { 580, 45, 35, 30 });
    const auto redoArrow = test::inkColumns (image, juce::Colours::transparentBlack, 40, { 680, 45, 35, 30 });
    // Mirrored arrows centred on 597 and 697 reach equally far out, one to the left and one to the
    // right: 597 - d and 697 + d. Their sum is 1294 whatever d is, so the test does not depend on
    // the arrow's width.
    EXPECT_NEAR (undoArrow.first + redoArrow.last, 597 + 697, 2) << "the undo arrow is the redo arrow mirrored";
}

TEST (Cockpit, SocketCurvesSwitchLabelsAndCaptionsFollowTheLayout)
{
    face::FaceLayout layout;
    layout.knobLabelSize = 16.0f;
    // The label is centred under its knob. At x 1000 with a width of 80 it runs from 1010 to 1090,
    // around the centre at 1050.
    const auto knobAt = [] (float x, float labelWidth, std::vector<float> curve) {
        face::KnobPlace place;
        place.knob = { x, 400.0f, 100.0f, 100.0f };
        place.label = { x + 50.0f - labelWidth / 2.0f, 520.0f, labelWidth, 20.0f };
        place.curve = std::move (curve);
        return place;
    };
    // Three kinds of curve: no points, a single point, and a rise from 0 to 1. The first two must
    // give the same flat line, so the lone 0.9 must not lift it.
    layout.knobPlaces = { knobAt (1000.0f, 80.0f, {}), knobAt (1150.0f, 80.0f, { 0.9f }), knobAt (1300.0f, 30.0f, { 0.0f, 1.0f }) };
    face::SwitchPlace shown, dim, onButton;
    shown.label = { 300.0f, 700.0f, 60.0f, 20.0f };
    shown.text = "BRIGHT";
    // The copies differ from shown only in place and in one flag each, so a difference in the
    // paint can be put down to that flag.
    dim = shown;
    dim.label = shown.label.translated (200.0f, 0.0f);
    dim.active = false;
    onButton = shown;
    onButton.label = shown.label.translated (400.0f, 0.0f);
    onButton.labelOnButton = true;
    layout.switchPlaces = { shown, dim, onButton };
    layout.captions = { { { 300.0f, 760.0f, 200.0f, 24.0f }, "VOICE" } };

    PictureRig rig;
    rig.picture.setLayout (layout);
    const auto image = rig.paint();
    const auto curveColour = lilac.withAlpha (0.75f);
    // Curve boxes are min (label width, 52) × 16, centred on the label: y 522 … 538.
    for (const float x : { 1024.0f, 1174.0f })
    {
        // The first knob's label centre is 1050 and half of 52 is 26, so its box starts at 1024.
        // The second starts at 1174 in the same way.
        const auto rows = test::inkRows (image, juce::Colours::transparentBlack, 40, { (int) x, 515, 52, 30 });
        EXPECT_NEAR (0.5f * (float) (rows.first + rows.last), 530.0f, 1.0f) << "a flat line at mid height";
        EXPECT_LE (rows.last - rows.first, 3);
        EXPECT_GT (near (image, { x, 528.0f, 52.0f, 4.0f }, curveColour), 20);
    }
    // The third label is 30 wide, less than 52, so its box runs from 1335 to 1365. The search
    // window is wider than that on both sides, so a curve that spilled over would be measured too.
    const auto narrow = test::inkColumns (image, juce::Colours::transparentBlack, 40, { 1300, 515, 100, 30 });
    EXPECT_NEAR (narrow.last - narrow.first, 30, 3) << "a narrow label gives a narrow curve box";
    const auto rising = test::inkRows (image, juce::Colours::transparentBlack, 40, { 1300, 515, 100, 30 });
    EXPECT_NEAR (rising.last - rising.first, 16, 3) << "the curve spans its box's height";

    EXPECT_EQ (maxAlpha (image, { 300, 700, 60, 20 }), 255) << "an active switch label";
    // 0.3 × 255 is 76.5, hence 77 with a tolerance of 2.
    EXPECT_NEAR (maxAlpha (image, { 500, 700, 60, 20 }), 77, 2) << "an inactive one at 0.3";
    // The window reaches 20 units past the label at each side and 10 above and below, and the
    // tolerance is 0, so even a faint trace of text would fail.
    EXPECT_EQ (test::inkCount (image, juce::Colours::transparentBlack, 0, { 680, 690, 100, 40 }), 0)
        << "a label on its button is not painted by the picture";
    EXPECT_GT (near (image, { 300.0f, 760.0f, 200.0f, 24.0f }, lilac), 20) << "caption";
}

TEST (Cockpit, ALongModelNameShrinksBothNameplateLinesAlike)
{
    // 17.9609375 is the size used when nothing forces a smaller one. Both a name that fits and an
    // empty one must return it exactly.
    EXPECT_EQ (meridian::vesper::Cockpit::fitSize ("Tolland Rook", 170.0f), 17.9609375f);
    EXPECT_EQ (meridian::vesper::Cockpit::fitSize ("", 10.0f), 17.9609375f) << "nothing to measure";
    const juce::String longName = "Vesper Amp Deluxe Reverb Edition";
    const float fitted = meridian::vesper::Cockpit::fitSize (longName, 136.0f);
    EXPECT_LT (fitted, 17.9609375f);
    // The width is measured with the same extra kerning of 0.08 as in the next check. Without it
    // the text would measure narrower than the spaced line.
    EXPECT_LE (face::faceFont (fitted).withExtraKerningFactor (0.08f).getStringWidthFloat (longName), 136.0f);
    // A size about 1% larger must already overflow the 136 units, which bounds how far the result
    // may fall below the largest size that fits.
    EXPECT_GT (face::faceFont (fitted / 0.99f).withExtraKerningFactor (0.08f).getStringWidthFloat (longName), 136.0f)
        << "no smaller than it needs to be";

    // Returns the height of the maker's line and of the model's line, painted at scale 2 so that
    // one pixel is half a unit. The windows are in those doubled pixels: 1890 is board unit 945.
    // Both names are passed in capitals, which makes the two heights comparable.
    const auto lineHeight = [] (const juce::String& model) {
        PictureRig rig;
        rig.picture.setNames ("TOLLAND ROOK", model);
        const auto image = rig.paint (2.0f);
        const auto maker = test::inkRows (image, juce::Colours::transparentBlack, 40, { 1890, 700, 400, 70 });
        const auto modelRows = test::inkRows (image, juce::Colours::transparentBlack, 40, { 2244, 700, 400, 70 });
        return std::pair { maker.last - maker.first, modelRows.last - modelRows.first };
    };
    const auto [makerShort, modelShort] = lineHeight ("VESPER");
    const auto [makerLong, modelLong] = lineHeight (longName.toUpperCase());
    // The maker's name is the same in both calls, so only the longer model name can have made its
    // line smaller.
    EXPECT_LT (makerLong, makerShort) << "the maker's line shrinks with the model's";
    EXPECT_NEAR (makerLong, modelLong, 1);
}

TEST (Cockpit, TheCachedArtIsRedrawnForNamesAndLayoutButNotForHistory)
{
    PictureRig rig;
    const int first = rig.picture.cacheKey();
    // The key changes when the cached art has to be drawn again. Undo, redo and the active
    // register must leave it alone, or each edit would cost a full redraw.
    rig.picture.setHistory (true, true, 3);
    EXPECT_EQ (rig.picture.cacheKey(), first);
    rig.picture.setNames ("A", "B");
    const int named = rig.picture.cacheKey();
    EXPECT_NE (named, first);
    rig.picture.setNames ("A", "B");
    EXPECT_EQ (rig.picture.cacheKey(), named) << "the same names keep the cache";
    face::FaceLayout layout;
    // A default layout equals the one a new picture starts with, so the comparison goes by content
    // and not by whether setLayout was called.
    rig.picture.setLayout (layout);
    EXPECT_EQ (rig.picture.cacheKey(), named) << "the same layout keeps the cache";
    layout.knobScale = 0.8f;
    rig.picture.setLayout (layout);
    EXPECT_NE (rig.picture.cacheKey(), named);
    // The register set at the start must survive the later changes of names and layout.
    EXPECT_EQ (rig.picture.activeRegister, 3);
    EXPECT_EQ (rig.picture.pictureArea(), juce::Rectangle<int> (586, 12, 489, 72));
}

// The worn glass is drawn from its geometry alone: brought down to scale 1, the scratches painted
// at scale 2 lie where those painted at scale 1 do. The marks are taken as each pixel's brightness
// less that of its 5 × 5 neighbourhood, which leaves the smooth gradients out.
TEST (Cockpit, TheWornGlassIsTheSameAtScaleOneAndTwo)
{
    PictureRig rig;
    const auto one = rig.paint (1.0f);
    // Brings the double-size image back to the design size, so that the same x and y name the same
    // board point in both images.
    const auto two = rig.paint (2.0f).rescaled (face::Picture::designWidth, face::Picture::designHeight,
                                                 juce::Graphics::highResamplingQuality);
    // The mean covers 25 pixels, the centre included. On an even slope the neighbours on opposite
    // sides cancel out and the result is close to 0, while a thin scratch stands out from its
    // surroundings.
    const auto marks = [] (const juce::Image& image, int x, int y) {
        float around = 0.0f;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                around += image.getPixelAt (x + dx, y + dy).getBrightness();
        return image.getPixelAt (x, y).getBrightness() - around / 25.0f;
    };
    // Inside the glass, clear of its rim, its screws and the engraved mark's ring.
    const juce::Rectangle<int> bands[] { { 761, 277, 22, 22 }, { 889, 277, 22, 22 }, { 789, 249, 12, 12 },
                                         { 871, 249, 12, 12 }, { 789, 328, 12, 12 }, { 871, 328, 12, 12 } };
    // Sums for a normalised correlation, ab / sqrt (aa × bb): 1 when the marks agree up to a
    // factor, near 0 when they are unrelated.
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (const auto& band : bands)
        for (int y = band.getY(); y < band.getBottom(); ++y)
            for (int x = band.getX(); x < band.getRight(); ++x)
            {
                const double a = marks (one, x, y), b = marks (two, x, y);
                ab += a * b;
                aa += a * a;
                bb += b * b;
            }
    // An assertion rather than an expectation, because with hardly any marks the ratio below would
    // mean nothing.
    ASSERT_GT (aa, 0.01) << "the glass carries visible wear";
    EXPECT_GT (ab / std::sqrt (aa * bb), 0.6) << "the marks' correlation between the scales (0.97 here; 0.16 for another seed)";
}

TEST (Cockpit, WithoutArtTheGroundIsClearAndTheInstrumentWindowStillDrawn)
{
    PictureRig rig;
    const auto image = rig.paint();
    EXPECT_EQ (image.getPixelAt (10, 10).getAlpha(), 0);
    // The point lies inside the window that the last test compares to find the well, so the two
    // tests check the same spot without and with art.
    EXPECT_EQ (image.getPixelAt (155, 865).getAlpha(), 0) << "no corner well without the art";
    EXPECT_EQ (image.getPixelAt (760, 300).getAlpha(), 255) << "the glass";
    EXPECT_EQ (image.getPixelAt (744, 264).getAlpha(), 255) << "the bezel";
    EXPECT_GT (near (image, { 543.6f, 379.0f, 220.0f, 30.0f }, lilac), 20) << "DRIVE";
    EXPECT_GT (near (image, { 801.5f, 387.0f, 160.0f, 26.0f }, orange), 20) << "TURBO";
    EXPECT_GT (near (image, { 304.5f, 362.0f, 160.0f, 26.0f }, orange), 20) << "CHANNEL";
}

TEST (Cockpit, PaintsTheGeneratedCockpitWithItsWellsAtBothScales)
{
    VESPER_REQUIRE_GENERATED_ART();
    // Declared before the rig, so it is destroyed after the picture that was built from it.
    const auto art = test::loadGeneratedCockpitArt();
    PictureRig rig (art);
    rig.picture.setNames ("TOLLAND ROOK", "VESPER AMP");
    rig.picture.setHistory (true, false, 2);
    face::FaceLayout layout;
    layout.knobScale = 0.85f;
    for (int i = 0; i < 3; ++i)
    {
        face::KnobPlace place;
        place.knob = juce::Rectangle<float> (127.51f, 127.51f).withCentre ({ 1063.0f + 149.2f * (float) i, 470.0f });
        place.label = { place.knob.getCentreX() - 40.0f, 540.0f, 80.0f, 20.0f };
        // The points stay between 0.1 and 0.9. The factor i + 1 gives each knob another frequency,
        // so the three curves look different.
        for (int k = 0; k < 40; ++k)
            place.curve.push_back (0.5f + 0.4f * std::sin ((float) k * 0.15f * (float) (i + 1)));
        layout.knobPlaces.push_back (place);
    }
    rig.picture.setLayout (layout);
    for (const float scale : { 1.0f, 2.0f })
    {
        const auto image = rig.paint (scale);
        // With art the ground is opaque at the very point where the test without art finds alpha
        // 0.
        EXPECT_EQ (image.getPixelAt (juce::roundToInt (10 * scale), juce::roundToInt (10 * scale)).getAlpha(), 255);
        test::shotIfAsked (image, "cockpit-picture-" + juce::String ((int) scale) + "x");
    }
    // The gate's corner well is cut from the input fader's well: it differs from the plain art there.
    const auto withWell = rig.paint();
    // The window holds 32 × 50 = 1600 pixels. Each one that differs from the plain art by more
    // than 8 adds 1, and over 100 are needed. Painting and art are read at the same coordinates,
    // which works because the picture is painted at scale 1.
    int changed = 0;
    for (int y = 840; y < 890; ++y)
        for (int x = 140; x < 172; ++x)
            changed += test::colourDistance (withWell.getPixelAt (x, y), art.images[0].getPixelAt (x, y)) > 8;
    EXPECT_GT (changed, 100);
}
} // namespace
