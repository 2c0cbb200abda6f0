/*
 * Tests a text key through its mouse handler and its painted colours. The fixture wires the key's
 * click and hover callbacks to plain members, so hovering can be set without a real mouse. Colours
 * are read back from a rendered image, as that is where the lit, flashing and disabled states
 * show.
 */
#include "face/panel/WordKey.h"
#include "resources/Palette.h"
#include "tests/support/FaceKit.h"

#include <gtest/gtest.h>

namespace
{
using namespace meridian;

struct Key : ::testing::Test
{
    Key()
    {
        key.setBounds (0, 0, 92, 28);
        key.onClick = [this] { ++clicks; };
        key.isHovered = [this] { return hovering; };
    }

    // The text's most saturated colour: orange, lilac or ink.
    juce::Colour textColour()
    {
        // Takes the brightest pixel in the middle of the 92 by 28 key. Over black, the antialiased
        // rim of a letter is darker than its full colour, so the rim does not win.
        const auto image = test::paintComponent (key, 1.0f, juce::Colours::black);
        juce::Colour best = juce::Colours::black;
        for (int y = 8; y < 20; ++y)
            for (int x = 20; x < 72; ++x)
                if (image.getPixelAt (x, y).getBrightness() > best.getBrightness())
                    best = image.getPixelAt (x, y);
        return best;
    }

    face::panel::WordKey key { "Save" };
    int clicks = 0;
    bool hovering = false;
};

TEST_F (Key, ClicksOnlyWhenEnabledAndReleasedInside)
{
    // The release point alone decides here: x = 40 is within the width of 92, x = 140 is not.
    key.mouseUp (test::mouseAt (key, { 40, 14 }));
    key.mouseUp (test::mouseAt (key, { 140, 14 })); // pressed, then released outside
    EXPECT_EQ (clicks, 1);
    EXPECT_EQ (key.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    key.setEnabled (false);
    key.mouseUp (test::mouseAt (key, { 40, 14 }));
    EXPECT_EQ (clicks, 1);
    EXPECT_EQ (key.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    hovering = true;
    const auto image = test::paintComponent (key, 1.0f, juce::Colours::black);
    EXPECT_LT (image.getPixelAt (46, 3).getBrightness(), 0.02f); // no hover wash when disabled

    key.setEnabled (true);
    EXPECT_EQ (key.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

TEST_F (Key, LitAndFlashingKeysShowOrangeAndTheFlashEnds)
{
    const auto plain = textColour();
    EXPECT_GT (plain.getBlue(), plain.getRed()); // lilac

    key.lit = true;
    const auto lit = textColour();
    EXPECT_GT (lit.getRed(), 200);
    EXPECT_LT (lit.getBlue(), 120);
    // Cleared first, so that the orange seen next can come only from the flash.
    key.lit = false;

    key.flash ("Saved", 1400);
    EXPECT_EQ (key.flashText, "Saved");
    EXPECT_GT (textColour().getRed(), 200);
    // Ended by hand, so the test need not wait for the flash to run out.
    key.endFlash();
    EXPECT_TRUE (key.flashText.isEmpty());
    EXPECT_GT (textColour().getBlue(), textColour().getRed());
}
} // namespace
