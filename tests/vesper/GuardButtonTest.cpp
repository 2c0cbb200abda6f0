/*
 * Drives the guarded switch with made-up mouse presses and hand-run timer ticks, then compares its
 * state, its reports, its springs and its pixels. A press on the closed guard only raises the
 * cover. Once it is open, a press below the cover line throws the switch, and one above it closes
 * the cover and turns the switch off. GuardRig ties this together: click sends the press, onToggle
 * fills events, and settle runs the animation to its end.
 */
#include "resources/CockpitLayout.h"
#include "tests/support/FaceKit.h"
#include "tests/support/GeneratedCockpitArt.h"
#include "vesper/GuardButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace meridian;

// Places of the three pieces in CockpitArt::images. The paint test confirms them: red shows at
// rest, lime with the cover open and blue when switched on.
constexpr int closedSlot = 5, openSlot = 6, onSlot = 7;

// Three flat art pieces on one clear 100 × 120 canvas, opaque over (20, 10, 60, 100) only.
face::CockpitArt flatArt (bool withOpen = true)
{
    // Each piece has one plain colour, so a single pixel in the middle tells which layer is
    // showing.
    face::CockpitArt art;
    const auto piece = [] (juce::Colour colour) {
        // The canvas is cleared on creation, which keeps everything outside the filled box
        // transparent. The button can therefore find the box from the opaque pixels.
        juce::Image image (juce::Image::ARGB, 100, 120, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.setColour (colour);
        g.fillRect (20, 10, 60, 100);
        return image;
    };
    art.images[closedSlot] = piece (juce::Colours::red);
    // Left out, the slot keeps its default image, which stands for art without an open piece.
    if (withOpen)
        art.images[openSlot] = piece (juce::Colours::lime);
    art.images[onSlot] = piece (juce::Colours::blue);
    return art;
}

struct GuardRig
{
    explicit GuardRig (const face::CockpitArt& art) : guard (art)
    {
        guard.setBounds (cockpit::turboFrame.toNearestInt());
        // The callback holds this, so a rig must stay where it was built and must not be copied or
        // moved.
        guard.onToggle = [this] (bool on) { events.push_back (on ? "on" : "off"); };
    }
    enum Click { upper, lower, right, control };
    void click (Click kind)
    {
        // The cover line is at 66.48 for this size, so 20 lies on the cover and 150 below it.
        // Right and control clicks also use 150 and count as lower clicks when they are treated as
        // ordinary ones.
        const float y = kind == upper ? 20.0f : 150.0f;
        juce::ModifierKeys mods (juce::ModifierKeys::leftButtonModifier);
        if (kind == right)
            mods = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
        if (kind == control)
            mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
        guard.mouseDown (test::mouseAt (guard, { 80.0f, y }, mods));
    }
    // Calls the timer's callback directly instead of waiting for real time, until the button stops
    // its own timer. The limit of 600 ends the loop if the springs never come to rest. The return
    // value is the number of ticks used.
    int settle()
    {
        int ticks = 0;
        while (guard.isTimerRunning() && ticks < 600)
        {
            guard.timerCallback();
            ++ticks;
        }
        return ticks;
    }
    std::string state() const
    {
        return std::string (guard.guardOpen ? "open" : "closed") + (guard.switchedOn ? " on" : " off");
    }

    meridian::vesper::GuardButton guard;
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

TEST (GuardButton, ClicksRaiseTheCoverThenThrowTheSwitchAndClosingTurnsItOff)
{
    using Click = GuardRig::Click;
    struct Case { const char* name; std::vector<Click> clicks; std::string state; Events events; };
    // In "closing while on", the first click opens the cover, the second reports "on", and the
    // third closes it and reports "off". Closing with the switch already off changes no value, so
    // nothing is reported.
    const Case cases[] = {
        { "the first click only opens", { Click::lower }, "open off", {} },
        { "a first click on the cover only opens too", { Click::upper }, "open off", {} },
        { "a lower click turns it on", { Click::lower, Click::lower }, "open on", { "on" } },
        { "and a second one off", { Click::lower, Click::lower, Click::lower }, "open off", { "on", "off" } },
        { "closing while on turns it off", { Click::lower, Click::lower, Click::upper }, "closed off", { "on", "off" } },
        { "closing while off reports nothing", { Click::lower, Click::upper }, "closed off", {} },
        { "without a menu a right click is a click", { Click::right, Click::right }, "open on", { "on" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto art = flatArt();
        GuardRig rig (art);
        for (const auto click : c.clicks)
            rig.click (click);
        EXPECT_EQ (rig.state(), c.state);
        EXPECT_EQ (rig.events, c.events);
        // A click sets the targets at once, while the values follow tick by tick. The springs have
        // not been run here, so only the targets can be compared.
        EXPECT_EQ (rig.guard.coverSpring.target, rig.guard.guardOpen ? 1.0f : 0.0f);
        EXPECT_EQ (rig.guard.switchSpring.target, rig.guard.switchedOn ? 1.0f : 0.0f);
        EXPECT_TRUE (rig.guard.isTimerRunning());
    }
}

TEST (GuardButton, TheCoverLineSplitsTheComponentAtAThirdOfItsArea)
{
    const auto art = flatArt();
    GuardRig rig (art);
    // The area starts 6 below the top and is 168 high, so the line is at 6 + 60.48 = 66.48.
    EXPECT_FLOAT_EQ (rig.guard.coverLine(), 6.0f + 0.36f * 168.0f);
    rig.click (GuardRig::lower);
    rig.guard.mouseDown (test::mouseAt (rig.guard, { 80.0f, rig.guard.coverLine() }));
    EXPECT_EQ (rig.state(), "open on") << "on the line is below it";
    // A height of 8 less 6 at top and bottom would be -4. The inner height must count as 0 then,
    // which leaves the line at 6.
    rig.guard.setSize (100, 8);
    EXPECT_EQ (rig.guard.coverLine(), 6.0f) << "a tiny button keeps a positive line";
}

TEST (GuardButton, PopupClicksGoToTheMenuEvenWhileDisabled)
{
    const auto art = flatArt();
    GuardRig rig (art);
    int menus = 0;
    // With a menu callback set, popup clicks go there and leave cover and switch alone. Without
    // one, a right click acts as an ordinary click, as the click table above shows.
    rig.guard.onMenu = [&menus] { ++menus; };
    rig.click (GuardRig::right);
    rig.click (GuardRig::control);
    EXPECT_EQ (menus, 2);
    EXPECT_EQ (rig.state(), "closed off");
    rig.guard.setEnabled (false);
    rig.click (GuardRig::right);
    EXPECT_EQ (menus, 3);
    // Two lower clicks would open the cover and turn the switch on if the guard were enabled, so
    // the unchanged state shows that both were ignored.
    rig.click (GuardRig::lower);
    rig.click (GuardRig::lower);
    EXPECT_EQ (rig.state(), "closed off") << "a disabled guard ignores ordinary clicks";
    EXPECT_FALSE (rig.guard.isTimerRunning());
    EXPECT_EQ (rig.guard.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    rig.guard.setEnabled (true);
    EXPECT_EQ (rig.guard.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

TEST (GuardButton, TheParameterMirrorMovesBothPartsWithoutReporting)
{
    const auto art = flatArt();
    GuardRig rig (art);
    // One call both opens the cover and turns the switch on, where clicks need two steps.
    rig.guard.showParameter (1.0f);
    EXPECT_EQ (rig.state(), "open on");
    EXPECT_TRUE (rig.guard.isTimerRunning());
    rig.settle();
    EXPECT_EQ (rig.guard.coverSpring.value, 1.0f);
    EXPECT_EQ (rig.guard.switchSpring.value, 1.0f);
    // 0.7 is still on, like the 1.0 before it, so neither target moves and the timer stays off.
    // Only values above 0.5 count as on.
    rig.guard.showParameter (0.7f);
    EXPECT_FALSE (rig.guard.isTimerRunning()) << "no change, no animation";
    rig.guard.showParameter (0.5f);
    EXPECT_EQ (rig.state(), "closed off") << "0.5 is off";
    rig.settle();
    EXPECT_EQ (rig.guard.coverSpring.value, 0.0f);
    EXPECT_TRUE (rig.events.empty()) << "the mirror never calls onToggle";
}

TEST (GuardButton, BothSpringsSettleAndTheTimerStops)
{
    const auto art = flatArt();
    GuardRig rig (art);
    rig.click (GuardRig::lower);
    const int openTicks = rig.settle();
    EXPECT_GT (openTicks, 5);
    EXPECT_LT (openTicks, 120);
    // Exact equality is intended: at the end a spring must land on its target with velocity 0, not
    // merely come close, or the timer would have no clear point to stop at.
    EXPECT_EQ (rig.guard.coverSpring.value, 1.0f);
    EXPECT_EQ (rig.guard.coverSpring.velocity, 0.0f);
    rig.click (GuardRig::lower);
    rig.settle();
    EXPECT_EQ (rig.guard.switchSpring.value, 1.0f);
    EXPECT_FALSE (rig.guard.isTimerRunning());
}

// The three layers cross-fade on one canvas: the open piece's opaque box, centred in the area.
TEST (GuardButton, PaintsTheCrossFadeOfItsThreePieces)
{
    const auto art = flatArt();
    GuardRig rig (art);
    rig.guard.setSize (200, 200);
    // Paints anew at each call, so it shows the springs as they stand at that moment.
    const auto centreOf = [&] { return test::paintComponent (rig.guard).getPixelAt (100, 100); };
    EXPECT_EQ (centreOf(), juce::Colours::red);
    // Area (10, 6, 180, 188); box 60 × 100 scaled 1.88 to 112.8 × 188, centred: x 43.6 … 156.4, y 6 … 194.
    const auto closed = test::paintComponent (rig.guard);
    const auto columns = test::inkColumns (closed);
    const auto rows = test::inkRows (closed);
    EXPECT_NEAR (columns.first, 43, 1);
    EXPECT_NEAR (columns.last, 156, 1);
    // The box ends at y 194, which is exclusive, so the last inked row is 193. The column at 156
    // is only partly covered, as the box ends at 156.4.
    EXPECT_NEAR (rows.first, 6, 1);
    EXPECT_NEAR (rows.last, 193, 1);

    rig.click (GuardRig::lower);
    // A single tick leaves the cover partway, where the centre must hold some red from the closed
    // piece and already some green from the open one.
    rig.guard.timerCallback();
    const auto mid = centreOf();
    EXPECT_GT (mid.getRed(), 0);
    EXPECT_GT (mid.getGreen(), 0) << "a cross-fade, not a jump";
    rig.settle();
    // Once settled, the colour must match exactly, with no trace of the closed piece left.
    EXPECT_EQ (centreOf(), juce::Colours::lime);
    rig.click (GuardRig::lower);
    rig.settle();
    EXPECT_EQ (centreOf(), juce::Colours::blue);

    const auto noOpen = flatArt (false);
    GuardRig bare (noOpen);
    EXPECT_EQ (test::inkCount (test::paintComponent (bare.guard), juce::Colours::transparentBlack, 0), 0)
        << "without the open piece there is no art box and nothing is drawn";
}

TEST (GuardButton, PaintsTheGeneratedArtInEveryState)
{
    VESPER_REQUIRE_GENERATED_ART();
    const auto art = test::loadGeneratedCockpitArt();
    GuardRig rig (art);
    const char* names[] = { "closed", "open", "on" };
    std::vector<juce::Image> shots;
    for (int state = 0; state < 3; ++state)
    {
        // State 0 is the untouched guard. Each further state is one lower click on from the last,
        // first to open and then to on, and is settled so that no half-faded image is kept.
        if (state > 0)
        {
            rig.click (GuardRig::lower);
            rig.settle();
        }
        for (const float scale : { 1.0f, 2.0f })
        {
            const auto image = test::paintComponent (rig.guard, scale);
            // The inked area grows with the square of the scale: over 3000 pixels at scale 1 and
            // over 12000 at scale 2.
            EXPECT_GT (test::inkCount (image), (int) (3000 * scale * scale)) << names[state];
            test::shotIfAsked (image, juce::String ("guard-") + names[state] + "-" + juce::String ((int) scale) + "x");
            // Only the images at scale 1 are kept, so the three have the same size and can be
            // compared pixel by pixel.
            if (scale == 1.0f)
                shots.push_back (image);
        }
    }
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b)
        {
            // Each pair of states is compared once: 0 with 1, 0 with 2 and 1 with 2. Taking every
            // second pixel both ways reads a quarter of the image, so 100 differing samples stand
            // for about 400 pixels.
            int differing = 0;
            for (int y = 0; y < shots[0].getHeight(); y += 2)
                for (int x = 0; x < shots[0].getWidth(); x += 2)
                    differing += test::colourDistance (shots[(size_t) a].getPixelAt (x, y), shots[(size_t) b].getPixelAt (x, y)) > 40;
            EXPECT_GT (differing, 100) << names[a] << " and " << names[b] << " look different";
        }
}
} // namespace
