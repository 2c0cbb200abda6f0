#include "face/widgets/KeptLook.h"
#include "face/widgets/RoundButtonLook.h"
#include "tests/support/FaceKit.h"
#include "tests/support/PlaceCheck.h"

#include <gtest/gtest.h>

namespace
{
using meridian::face::KeptLook;
namespace test = meridian::test;

/** A round button drawn straight, or through a kept look. */
struct Button : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        const auto draw = [this] (juce::Graphics& to) { meridian::face::drawRoundButton (to, getLocalBounds().toFloat(), press, light); };
        if (kept)
            look.paint (g, getLocalBounds().toFloat(), { press, light, 0.0f }, draw);
        else
            draw (g);
    }
    bool kept = false;
    float press = 0.0f, light = 0.0f;
    KeptLook look;
};

/** A gradient board with the button on it, as over the sky. */
struct Board : juce::Component
{
    Board()
    {
        setBounds (0, 0, 240, 120);
        button.setBounds (101, 37, 40, 40);
        addAndMakeVisible (button);
    }
    void paint (juce::Graphics& g) override
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff10204au), 0.0f, 0.0f, juce::Colour (0xffd08030u), 240.0f, 120.0f, false));
        g.fillAll();
    }
    Button button;
};

TEST (KeptLook, BlendsWhatTheDrawingDrawsWithinTwoLevelsAtAFractionalPlace)
{
    for (const float scale : { 1.0f, 0.6124f, 1.2249f, 2.0f })
        for (const float light : { 0.0f, 1.0f })
        {
            SCOPED_TRACE (testing::Message() << "scale " << scale << ", light " << light);
            Board straight, kept;
            kept.button.kept = true;
            // Inside a window that is not painted: the place within a pixel is the painting's.
            juce::Component window;
            window.setBounds (0, 0, 400, 300);
            window.addChildComponent (kept);
            kept.setTopLeftPosition (13, 7);
            for (auto* board : { &straight, &kept })
            {
                board->button.light = light;
                board->button.press = light * 0.45f;
            }
            const auto want = test::paintComponent (straight, scale);
            EXPECT_EQ (test::changedShare (want, test::paintComponent (kept, scale), nullptr, 2), 0.0f);
            // Drawn again from the kept image, the same.
            EXPECT_EQ (test::changedShare (want, test::paintComponent (kept, scale), nullptr, 2), 0.0f);
            EXPECT_EQ (kept.button.look.drawings(), 1);
        }
}

TEST (KeptLook, DrawsAgainOnlyOnceTheKeyTheScaleOrThePlaceWithinADevicePixelMoves)
{
    Board board;
    board.button.kept = true;
    test::paintComponent (board, 1.2249f);
    test::paintComponent (board, 1.2249f);
    EXPECT_EQ (board.button.look.drawings(), 1);

    board.button.light = 0.5f;
    test::paintComponent (board, 1.2249f);
    EXPECT_EQ (board.button.look.drawings(), 2);

    board.button.setTopLeftPosition (102, 37); // a unit is a device pixel and a fifth
    test::paintComponent (board, 1.2249f);
    EXPECT_EQ (board.button.look.drawings(), 3);

    test::paintComponent (board, 1.0f);
    EXPECT_EQ (board.button.look.drawings(), 4);
    // At a whole scale a unit's move keeps the place within a pixel, and the look.
    board.button.setTopLeftPosition (103, 38);
    const auto moved = test::paintComponent (board, 1.0f);
    EXPECT_EQ (board.button.look.drawings(), 4);
    Board straight;
    straight.button.light = 0.5f;
    straight.button.setTopLeftPosition (103, 38);
    EXPECT_EQ (test::changedShare (test::paintComponent (straight, 1.0f), moved, nullptr, 2), 0.0f);
}
} // namespace
