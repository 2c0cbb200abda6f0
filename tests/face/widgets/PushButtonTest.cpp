/*
 * Presses a button by hand and ticks its spring timer in a loop, with no waiting for real time.
 * Mouse events and setLit choose where the springs for press and glow are heading; each tick moves
 * them, asks for a repaint and stops the timer once they are at rest. A test therefore acts first,
 * settles, and then reads the resting values or paints. The last tests draw the round look
 * directly, without a button, and compare its plain and wide forms pixel by pixel.
 */
#include "face/widgets/PushButton.h"
#include "face/widgets/RoundButtonLook.h"
#include "tests/support/FaceKit.h"
#include "tests/support/RepaintCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace meridian;
using test::mouseAt;

// Records toggles and clicks apart, because a button reports one or the other. The popup handler
// is left unset here, and the test that needs it adds its own.
struct ButtonRig
{
    face::PushButton button { "BYPASS" };
    std::vector<bool> toggles;
    int clicks = 0, popups = 0;
    float highestPress = 0.0f;

    ButtonRig()
    {
        button.setBounds (0, 0, 40, 40);
        button.onToggle = [this] (bool on) { toggles.push_back (on); };
        button.onClick = [this] { ++clicks; };
    }

    // Sends only the press and the release; the springs don't move until settle() ticks them.
    void click (juce::Point<float> releaseAt = { 20, 20 })
    {
        button.mouseDown (mouseAt (button, { 20, 20 }));
        button.mouseUp (mouseAt (button, releaseAt));
    }

    /** Ticks the timer as the 60 Hz timer would for up to a second after the last input; the tick count. */
    int settle()
    {
        int ticks = 0;
        // The limit keeps a spring that never comes to rest from hanging the test. Reaching 60
        // ticks then shows as a failure where the count is checked.
        while (button.isTimerRunning() && ticks < 60)
        {
            button.timerCallback();
            // The overshoot is gone by the time the springs rest, so the highest press has to be
            // caught on the way.
            highestPress = std::max (highestPress, button.press());
            ++ticks;
        }
        return ticks;
    }
};

TEST (PushButton, AClickLightsItAndTheSpringsSettleHalfPressedAndFullyLit)
{
    ButtonRig rig;
    test::RepaintCounter repaints (rig.button);
    rig.click();
    EXPECT_TRUE (rig.button.lit);
    EXPECT_EQ (rig.toggles, std::vector<bool> { true });
    const int ticks = rig.settle();
    EXPECT_LT (ticks, 60);
    EXPECT_FALSE (rig.button.isTimerRunning());
    // A lit button rests partly pressed in, not fully out, while its glow goes all the way to 1.
    EXPECT_FLOAT_EQ (rig.button.press(), face::PushButton::litPress);
    EXPECT_FLOAT_EQ (rig.button.glow(), 1.0f);
    // One repaint per tick and none beyond that: the click itself asks for nothing, as the first
    // tick will draw the change.
    EXPECT_EQ (repaints.repaints(), ticks);

    rig.click();
    EXPECT_EQ (rig.toggles, (std::vector<bool> { true, false }));
    rig.settle();
    EXPECT_FALSE (rig.button.isTimerRunning());
    EXPECT_FLOAT_EQ (rig.button.press(), 0.0f);
    EXPECT_FLOAT_EQ (rig.button.glow(), 0.0f);
}

TEST (PushButton, APressOvershootsAndTheDrawnPressIsClamped)
{
    ButtonRig rig;
    rig.button.mouseDown (mouseAt (rig.button, { 20, 20 }));
    rig.settle();
    // The button is still held, so the target is 1: the spring has to swing past it and then
    // settle on it exactly.
    EXPECT_GT (rig.highestPress, 1.0f);
    EXPECT_FLOAT_EQ (rig.button.press(), 1.0f);
    rig.button.pressSpring.value = 5.0f; // far past the clamp: drawn like 1.2
    const auto overshoot = test::paintComponent (rig.button);
    rig.button.pressSpring.value = 1.2f;
    const auto clamped = test::paintComponent (rig.button);
    EXPECT_EQ (test::inkCount (overshoot, {}, 0), test::inkCount (clamped, {}, 0));
    // Equal amounts of ink could still differ in colour, so one pixel near the middle is compared
    // as well.
    EXPECT_EQ (overshoot.getPixelAt (20, 22), clamped.getPixelAt (20, 22));
}

TEST (PushButton, ReleaseOutsideChangesNothingButTheCapSpringsBack)
{
    for (bool toggling : { true, false })
    {
        ButtonRig rig;
        rig.button.toggles = toggling;
        // x = 60 lies outside the 40 unit bounds. Both kinds of button must drop the press without
        // a callback, yet clear the pressed state, or the cap would stay down.
        rig.click ({ 60, 20 });
        EXPECT_FALSE (rig.button.lit);
        EXPECT_TRUE (rig.toggles.empty());
        EXPECT_EQ (rig.clicks, 0);
        EXPECT_FALSE (rig.button.pressed);
        rig.settle();
        EXPECT_FLOAT_EQ (rig.button.press(), 0.0f);
        EXPECT_FALSE (rig.button.isTimerRunning());
    }
}

TEST (PushButton, ANonTogglingButtonClicksAndStaysDark)
{
    ButtonRig rig;
    rig.button.toggles = false;
    rig.click();
    rig.click();
    EXPECT_EQ (rig.clicks, 2);
    EXPECT_FALSE (rig.button.lit);
    EXPECT_TRUE (rig.toggles.empty());
}

TEST (PushButton, ADisabledButtonIgnoresPressesAndDrawsAtThirtyPercent)
{
    ButtonRig rig;
    rig.button.setLit (true);
    // Settles before painting, so both pictures show the same lit, resting button and differ only
    // in opacity.
    rig.settle();
    const auto enabled = test::paintComponent (rig.button);
    rig.button.setEnabled (false);
    rig.click();
    EXPECT_TRUE (rig.button.lit);
    EXPECT_TRUE (rig.toggles.empty());
    EXPECT_FALSE (rig.button.isTimerRunning());
    const auto disabled = test::paintComponent (rig.button);
    const auto a = enabled.getPixelAt (20, 4), b = disabled.getPixelAt (20, 4);
    // Compares alpha near the top edge; the tolerance of 2 covers rounding to whole alpha steps.
    EXPECT_NEAR (b.getAlpha(), a.getAlpha() * 0.3f, 2.0f);
}

TEST (PushButton, SetLitMovesTheSpringsWithoutToggleCallbacks)
{
    ButtonRig rig;
    bool hoverSaid = false;
    rig.button.isHovered = [] { return true; };
    rig.button.onHover = [&hoverSaid] (bool over) { hoverSaid = over; };
    // The button is dark already, so this has nothing to move and must not start the timer.
    rig.button.setLit (false);
    EXPECT_FALSE (rig.button.isTimerRunning());
    rig.button.setLit (true);
    // The hover state is asked for through isHovered, which is replaced here, so no real pointer
    // is needed for the report.
    EXPECT_TRUE (hoverSaid);
    EXPECT_TRUE (rig.button.isTimerRunning());
    rig.settle();
    EXPECT_FLOAT_EQ (rig.button.press(), face::PushButton::litPress);
    EXPECT_TRUE (rig.toggles.empty());
}

TEST (PushButton, RightClickGoesToThePopup)
{
    ButtonRig rig;
    rig.button.onPopup = [&rig] { ++rig.popups; };
    rig.button.mouseDown (mouseAt (rig.button, { 20, 20 }, juce::ModifierKeys::rightButtonModifier));
    // The release is sent as well, because it must not toggle a button whose press went to the
    // popup.
    rig.button.mouseUp (mouseAt (rig.button, { 20, 20 }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (rig.popups, 1);
    EXPECT_FALSE (rig.button.lit);
    EXPECT_FALSE (rig.button.isTimerRunning());
}

TEST (PushButton, APainterReplacesTheLookAndHearsPressedOrLit)
{
    ButtonRig rig;
    std::vector<bool> seen;
    rig.button.painter = [&seen] (juce::Graphics&, juce::Rectangle<float> area, bool on, float) {
        EXPECT_EQ (area, juce::Rectangle<float> (0, 0, 40, 40));
        seen.push_back (on);
    };
    test::paintComponent (rig.button);
    rig.button.mouseDown (mouseAt (rig.button, { 20, 20 }));
    const auto image = test::paintComponent (rig.button);
    // The second paint comes while the button is held but not yet lit, so the flag means pressed
    // or lit, not lit alone.
    EXPECT_EQ (seen, (std::vector<bool> { false, true }));
    // This painter draws nothing, so any ink would mean that the button's own look is still drawn
    // beneath it.
    EXPECT_EQ (test::inkCount (image), 0);
}

// Draws one look on clear ground, with w and h in units and the scale applied as a transform. The
// software image keeps its pixels in memory, where the comparison below reads them.
juce::Image drawLook (int w, int h, float scale, bool wide, float press, float light)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (w * scale), juce::roundToInt (h * scale), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    if (wide)
        face::drawRoundButtonWide (g, { 0.0f, 0.0f, (float) w, (float) h }, press, light);
    else
        face::drawRoundButton (g, { 0.0f, 0.0f, (float) w, (float) h }, press, light);
    return image;
}

TEST (RoundButtonLook, TheWideLookOverASquareIsThePlainLook)
{
    for (float scale : { 1.0f, 2.0f })
        for (float light : { 0.0f, 1.0f })
        {
            const auto plain = drawLook (40, 40, scale, false, 0.45f, light);
            const auto wide = drawLook (40, 40, scale, true, 0.45f, light);
            test::shotIfAsked (plain, "button-" + juce::String (light, 0) + "-" + juce::String (scale, 0));
            const juce::Image::BitmapData a (plain, juce::Image::BitmapData::readOnly), b (wide, juce::Image::BitmapData::readOnly);
            int differing = 0;
            for (int y = 0; y < plain.getHeight(); ++y)
                for (int x = 0; x < plain.getWidth(); ++x)
                    differing += a.getPixelColour (x, y) != b.getPixelColour (x, y);
            EXPECT_EQ (differing, 0) << scale << " " << light;
        }
}

TEST (RoundButtonLook, TheWidePillSpansTheAreaAndLightsViolet)
{
    const auto pill = drawLook (120, 30, 2.0f, true, 0.0f, 1.0f);
    test::shotIfAsked (pill, "button-wide-lit");
    const auto columns = test::inkColumns (pill);
    // The image is 240 px wide, so the pill may stop at most 8 px, or 4 units, short of either
    // side.
    EXPECT_LE (columns.first, 8);
    EXPECT_GE (columns.last, pill.getWidth() - 9);
    const auto middle = pill.getPixelAt (pill.getWidth() / 2, pill.getHeight() / 2);
    EXPECT_GT (middle.getAlpha(), 200);
    const auto dark = drawLook (120, 30, 2.0f, true, 0.0f, 0.0f);
    EXPECT_GT (test::inkCount (pill), test::inkCount (dark)); // the halo
    const auto tiny = drawLook (12, 3, 1.0f, true, 0.0f, 1.0f); // the square image is still 8 x 8
    EXPECT_GT (test::inkCount (tiny, {}, 10), 0);
}
} // namespace
