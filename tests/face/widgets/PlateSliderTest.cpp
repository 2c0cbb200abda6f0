/*
 * Feeds a horizontal slider mouse events and values, and checks both what it reports and what it
 * paints. The rig logs every callback in order, so a test can tell a value set by code, which
 * reports nothing, from one set by the user inside a start and end pair. Continuous sliders report
 * values; stepped ones report detent indices. Positions follow from the track: value v puts the
 * cap at x = 26 + 200 v, and paintings at 2x double each coordinate.
 */
#include "face/widgets/PlateSlider.h"
#include "tests/support/FaceKit.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
using namespace meridian;

const juce::Colour fillFrom { 0xff3a2f6bu };
const juce::Colour accent { 0xffff8a3du };

// A slider 252 × 40: the track runs from 26 to 226 (200 units), the cap's centre line is y = 20.
struct Rig
{
    // Zero steps makes a continuous slider. The width can be cut down to leave no track at all.
    explicit Rig (int steps = 0, int width = 252) : slider (art, fillFrom, accent, steps)
    {
        slider.setBounds (0, 0, width, 40);
        slider.onGestureStart = [this] { events.push_back ("start"); };
        slider.onGestureEnd = [this] { events.push_back ("end"); };
        slider.onChange = [this] (float v) { changes.push_back (v); };
        slider.onStep = [this] (int i) { stepsSeen.push_back (i); };
        slider.onHover = [this] (bool inside) { hovers.push_back (inside); };
    }
    // Left null, so rigs paint the grey fallback cap. It is declared before the slider, which is
    // constructed with it.
    juce::Image art;
    face::PlateSlider slider;
    std::vector<std::string> events;
    std::vector<float> changes;
    std::vector<int> stepsSeen;
    std::vector<bool> hovers;
};

// A plate: a light grey 60 × 20 bar with clear ground around it.
juce::Image plateArt()
{
    // The clear margin matters: it lets a test tell whether the cap's width is measured on the bar
    // or on the whole image.
    juce::Image image (juce::Image::ARGB, 80, 40, true);
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xffd0d0e0u));
    g.fillRect (10, 10, 60, 20);
    return image;
}

TEST (PlateSlider, SteppedSliderSnapsToEvenTiesAndReportsOnlyNewIndices)
{
    struct Case { int steps; float asked; float value; std::vector<int> stepsSeen; };
    // Four steps put detents at 0, 1/3, 2/3 and 1. Asking 0.5 gives 0.5 * 3 = 1.5, a tie that goes
    // to the even index 2. With two steps 0.5 ties to 0, where the slider already is, so nothing
    // is reported. 1.7 and -3 are clamped to the ends.
    const Case cases[] = {
        { 4, 0.5f, 2.0f / 3.0f, { 2 } },
        { 2, 0.5f, 0.0f, {} },
        { 4, 0.6f, 2.0f / 3.0f, { 2 } },
        { 4, 1.7f, 1.0f, { 3 } },
        { 5, -3.0f, 0.0f, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.steps << " steps, " << c.asked);
        Rig rig (c.steps);
        rig.slider.setProportion (c.asked);
        EXPECT_FLOAT_EQ (rig.slider.getValue(), c.value);
        EXPECT_EQ (rig.stepsSeen, c.stepsSeen);
        EXPECT_TRUE (rig.changes.empty()) << "a stepped slider never calls onChange";
        rig.slider.setProportion (c.asked);
        EXPECT_EQ (rig.stepsSeen, c.stepsSeen) << "the same detent again reports nothing";
    }
}

TEST (PlateSlider, PressNearTheCapHoldsItAndADragMovesItFromThere)
{
    Rig rig;
    rig.slider.setValue (0.5f); // cap at x = 126
    rig.slider.mouseDown (test::mouseAt (rig.slider, { 136.0f, 20.0f }));
    EXPECT_TRUE (rig.changes.empty());
    // The press was 10 units right of the cap, and that offset is kept: the pointer at 176 puts
    // the cap at 166, and (166 - 26) / 200 = 0.7. Without the offset the cap would jump at the
    // first move.
    rig.slider.mouseDrag (test::mouseAt (rig.slider, { 136.0f, 20.0f }).withNewPosition (juce::Point<float> (176.0f, 22.0f)));
    EXPECT_FLOAT_EQ (rig.slider.getValue(), 0.7f);
    rig.slider.mouseDrag (test::mouseAt (rig.slider, { 136.0f, 20.0f }).withNewPosition (juce::Point<float> (900.0f, 22.0f)));
    EXPECT_FLOAT_EQ (rig.slider.getValue(), 1.0f);
    rig.slider.mouseUp (test::mouseAt (rig.slider, { 136.0f, 20.0f }).withNewPosition (juce::Point<float> (900.0f, 22.0f)));
    EXPECT_EQ (rig.events, (std::vector<std::string> { "start", "end" }));
    ASSERT_EQ (rig.changes.size(), 2u);
    EXPECT_FLOAT_EQ (rig.changes[0], 0.7f);
    EXPECT_FLOAT_EQ (rig.changes[1], 1.0f);
    // No enter event was sent, so this single report comes from the release itself.
    EXPECT_EQ (rig.hovers, std::vector<bool> { false }) << "released outside";

    // A press further than 16 units away jumps to the point under it at once.
    rig.changes.clear();
    // The cap is at 226 after the drag, 150 units away, so the press sets (76 - 26) / 200 = 0.25
    // without waiting for a drag.
    rig.slider.mouseDown (test::mouseAt (rig.slider, { 76.0f, 20.0f }));
    EXPECT_EQ (rig.changes, std::vector<float> { 0.25f });
}

TEST (PlateSlider, LeavingWithTheButtonHeldKeepsTheHover)
{
    Rig rig;
    rig.slider.mouseEnter (test::mouseAt (rig.slider, { 30.0f, 20.0f }, juce::ModifierKeys()));
    // While the button is held the pointer may leave the bounds in mid-drag, so this exit must
    // report nothing; the next one, with no button down, does.
    rig.slider.mouseExit (test::mouseAt (rig.slider, { 300.0f, 20.0f }, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (rig.hovers, std::vector<bool> { true });
    rig.slider.mouseExit (test::mouseAt (rig.slider, { 300.0f, 20.0f }, juce::ModifierKeys()));
    EXPECT_EQ (rig.hovers, (std::vector<bool> { true, false }));
}

TEST (PlateSlider, DoubleClickRestoresTheDefaultOnContinuousSlidersOnly)
{
    Rig continuous;
    continuous.slider.defaultValue = 0.3f;
    continuous.slider.setValue (0.8f);
    // x = 186 is where 0.8 puts the cap, so the only change expected is the default itself,
    // wrapped in one complete gesture. Setting 0.8 from code has reported nothing.
    continuous.slider.mouseDoubleClick (test::mouseAt (continuous.slider, { 186.0f, 20.0f }, {}, 2));
    EXPECT_EQ (continuous.events, (std::vector<std::string> { "start", "end" }));
    EXPECT_EQ (continuous.changes, std::vector<float> { 0.3f });

    Rig stepped (4);
    // The default lies at the far end from the current value, so applying it by mistake would show
    // in both checks below.
    stepped.slider.defaultValue = 1.0f;
    stepped.slider.mouseDoubleClick (test::mouseAt (stepped.slider, { 26.0f, 20.0f }, {}, 2));
    EXPECT_TRUE (stepped.events.empty());
    EXPECT_FLOAT_EQ (stepped.slider.getValue(), 0.0f);
}

TEST (PlateSlider, APopupClickStartsNoGestureAndTheDragAfterItMovesNothing)
{
    Rig rig;
    int popups = 0;
    rig.slider.onPopup = [&] { ++popups; };
    rig.slider.mouseDown (test::mouseAt (rig.slider, { 200.0f, 20.0f }, juce::ModifierKeys::rightButtonModifier));
    // The slider stands at 0, so if the right press had opened a gesture, this move past the
    // track's end would report a change.
    rig.slider.mouseDrag (test::mouseAt (rig.slider, { 200.0f, 20.0f }).withNewPosition (juce::Point<float> (240.0f, 20.0f)));
    rig.slider.mouseUp (test::mouseAt (rig.slider, { 240.0f, 20.0f }));
    EXPECT_EQ (popups, 1);
    EXPECT_TRUE (rig.events.empty());
    EXPECT_TRUE (rig.changes.empty());
}

TEST (PlateSlider, WithoutATrackTheSliderIgnoresTheMouseAndDrawsOneTick)
{
    // The track loses 26 units at each end: a width of 52 leaves exactly 0 and 30 leaves less than
    // nothing. Turning a mouse position into a value would then divide by zero or by a negative
    // length.
    for (const int width : { 52, 30 })
    {
        SCOPED_TRACE (width);
        Rig rig (5, width);
        // With five steps 0.5 is exactly detent 2, so the value needs no snapping and must come
        // through all the mouse events unchanged.
        rig.slider.setValue (0.5f);
        rig.slider.mouseDown (test::mouseAt (rig.slider, { 45.0f, 20.0f }));
        rig.slider.mouseDrag (test::mouseAt (rig.slider, { 45.0f, 20.0f }).withNewPosition (juce::Point<float> (5.0f, 20.0f)));
        rig.slider.mouseUp (test::mouseAt (rig.slider, { 5.0f, 20.0f }));
        rig.slider.mouseDoubleClick (test::mouseAt (rig.slider, { 5.0f, 20.0f }, {}, 2));
        EXPECT_TRUE (rig.events.empty());
        EXPECT_TRUE (rig.stepsSeen.empty());
        EXPECT_FLOAT_EQ (rig.slider.getValue(), 0.5f);

        const auto image = test::paintComponent (rig.slider, 2.0f);
        // At 2x this band covers units 31 to 39, below the cap's centre line, where the ticks are
        // drawn.
        const auto ticks = test::inkColumns (image, {}, 40, { 0, 62, width * 2, 16 });
        ASSERT_FALSE (ticks.empty());
        EXPECT_LE (ticks.last - ticks.first, 6) << "one tick at x = 26";
        // All five ticks fall on the same x, and the selected one must be the one that shows.
        EXPECT_EQ (image.getPixelAt (52, 70), accent) << "the selected one";
    }
}

TEST (PlateSlider, NonFiniteValuesAreIgnored)
{
    Rig rig;
    rig.slider.setValue (0.25f);
    // Infinity is ignored and not clamped, unlike a finite value out of range, which goes to the
    // nearer end.
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() })
    {
        rig.slider.setValue (bad);
        rig.slider.setProportion (bad);
        EXPECT_FLOAT_EQ (rig.slider.getValue(), 0.25f);
    }
    EXPECT_TRUE (rig.changes.empty());
}

TEST (PlateSlider, FillRunsToTheCapAndTicksMarkTheDetents)
{
    const juce::Colour ground { 0xff101018u };
    Rig empty;
    auto image = test::paintComponent (empty.slider, 1.0f, ground);
    // Counts ink against the groove's colour, inside a strip that keeps clear of the cap at x =
    // 26.
    EXPECT_EQ (test::inkCount (image, juce::Colour (0xff020205u), 60, { 50, 18, 150, 4 }), 0)
        << "value 0 draws no fill, only the groove";

    Rig full;
    full.slider.setValue (1.0f);
    image = test::paintComponent (full.slider, 1.0f, ground);
    test::shotIfAsked (image, "plate-slider-full");
    EXPECT_GT (image.getPixelAt (200, 20).getBrightness(), 0.5f) << "the fill reaches the cap";
    // Only 8 units above the centre line it is dark again, so the bright pixel before it belongs
    // to a narrow bar.
    EXPECT_LT (image.getPixelAt (200, 12).getBrightness(), 0.5f) << "a thin fill";

    Rig stepped (3);
    stepped.slider.setProportion (0.5f);
    image = test::paintComponent (stepped.slider, 2.0f, ground);
    test::shotIfAsked (image, "plate-slider-stepped@2x");
    // Three steps put detents at 26, 126 and 226. A proportion of 0.5 selects the middle one,
    // which takes the accent colour; the others are a translucent violet over the ground.
    for (const int x : { 26, 126, 226 })
        EXPECT_LE (test::colourDistance (image.getPixelAt (x * 2, 70),
                                         x == 126 ? accent : ground.overlaidWith (juce::Colour (0xffb9a6ffu).withAlpha (0.45f))),
                   2)
            << x;
}

TEST (PlateSlider, CapDrawsTheArtOrTheGreyFallback)
{
    const juce::Colour ground { 0xff101018u };
    Rig bare;
    bare.slider.setValue (0.5f);
    auto image = test::paintComponent (bare.slider, 1.0f, ground);
    EXPECT_EQ (image.getPixelAt (126, 20), juce::Colours::grey) << "null art: the grey bar";

    const auto art = plateArt();
    face::PlateSlider slider (art, fillFrom, accent, 0);
    slider.setBounds (0, 0, 252, 40);
    // An upright cap has vertical edges, so the first and last inked columns can be worked out.
    slider.capAngle = 0.0f;
    slider.capWidth = 60.0f;
    slider.setValue (0.5f);
    image = test::paintComponent (slider, 2.0f, ground);
    test::shotIfAsked (image, "plate-slider-art@2x");
    EXPECT_EQ (image.getPixelAt (252, 40), juce::Colour (0xffd0d0e0u));
    // A 60 unit bar centred on 126 spans 96 to 156, or pixels 192 to 311 at 2x. If the width were
    // that of the whole 80 px image, the bar would be only 45 units wide. The rows searched lie
    // above the fill.
    const auto plate = test::inkColumns (image, ground, 40, { 0, 24, 504, 4 });
    EXPECT_NEAR (plate.first, 192, 2);
    EXPECT_NEAR (plate.last, 311, 2);
}
} // namespace
