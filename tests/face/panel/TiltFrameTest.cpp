/*
 * Checks that a turned, translucent child looks and behaves the same inside a tilt frame as it
 * does with the transform set on it directly. Each test builds two boards that differ only in
 * this, then compares their pixels or their geometry. The frame takes the child over as its own
 * child component, while the board still owns both as members.
 */
#include "face/panel/TiltFrame.h"
#include "tests/support/FaceKit.h"

#include <gtest/gtest.h>

namespace
{
using namespace meridian;

/** Overlapping strokes, so that a translucent swatch shows whether it was composed as one layer. */
struct Swatch : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.setColour (juce::Colours::orange);
        g.fillRoundedRectangle (getLocalBounds().toFloat().reduced (3.0f), 4.0f);
        g.setColour (juce::Colours::darkslateblue);
        g.fillEllipse (getLocalBounds().toFloat().reduced (6.0f, 20.0f));
    }
};

/** A large ground with one turned, translucent swatch low on the left, framed or not. */
struct Board : juce::Component
{
    explicit Board (bool framed)
    {
        setSize (900, 500);
        swatch.setBounds (146, 380, 20, 75);
        swatch.setAlpha (0.6f);
        // The transform works in the board's coordinates, after the swatch's own position: first a
        // shift by (9.5, 3), then a turn of about 30 degrees anticlockwise around (155.5, 417),
        // close to the middle of the unshifted swatch.
        const auto turn = juce::AffineTransform::translation (9.5f, 3.0f).followedBy (juce::AffineTransform::rotation (-0.532f, 155.5f, 417.0f));
        if (framed)
        {
            addAndMakeVisible (frame);
            frame.hold (swatch, turn);
        }
        else
        {
            addAndMakeVisible (swatch);
            swatch.setTransform (turn);
        }
    }
    void paint (juce::Graphics& g) override
    {
        g.setGradientFill (juce::ColourGradient (juce::Colours::black, 0, 0, juce::Colours::teal, 900, 500, false));
        g.fillAll();
    }
    face::TiltFrame frame;
    Swatch swatch;
};

TEST (TiltFrame, DrawsTheTurnedChildAsWithoutTheFrame)
{
    // The fractional scales put the frame's origin between device pixels, where rounding would
    // show.
    for (const float scale : { 0.6124f, 1.0f, 1.2249f })
    {
        Board direct (false), framed (true);
        const auto expected = test::paintComponent (direct, scale, juce::Colours::black);
        const auto drawn = test::paintComponent (framed, scale, juce::Colours::black);
        int worst = 0;
        for (int y = 0; y < drawn.getHeight(); ++y)
            for (int x = 0; x < drawn.getWidth(); ++x)
                worst = std::max (worst, test::colourDistance (expected.getPixelAt (x, y), drawn.getPixelAt (x, y)));
        EXPECT_LE (worst, 1) << scale; // the frame's origin may round a coordinate's last bit
        const auto swatchArea = (framed.frame.getBounds().toFloat() * scale).getSmallestIntegerContainer();
        // Two blank boards would match as well, so this asks for visible swatch pixels. The corner
        // of the frame's area serves as the ground colour, since the tilted swatch does not reach
        // it.
        EXPECT_GT (test::inkCount (drawn, drawn.getPixelAt (swatchArea.getX(), swatchArea.getY()), 40, swatchArea), 20) << scale;
    }
}

TEST (TiltFrame, KeepsTheChildsBoundsAndPlaceAndPassesOtherClicksThrough)
{
    Board direct (false), framed (true);
    EXPECT_EQ (framed.swatch.getBounds(), direct.swatch.getBounds());
    EXPECT_EQ (framed.swatch.getParentComponent(), &framed.frame);
    EXPECT_TRUE (framed.getLocalBounds().contains (framed.frame.getBounds()));
    // The frame must stay near the swatch: under 10000 square units on a board of 450000.
    EXPECT_LT (framed.frame.getWidth() * framed.frame.getHeight(), 100 * 100);
    // Four corners and a point near the middle pin down the whole placement, as both paths are
    // affine. The small tolerances allow for float rounding.
    for (const auto corner : { juce::Point<float> (0, 0), { 20, 0 }, { 0, 75 }, { 20, 75 }, { 10, 40 } })
    {
        const auto there = framed.getLocalPoint (&framed.swatch, corner), here = direct.getLocalPoint (&direct.swatch, corner);
        EXPECT_NEAR (there.x, here.x, 1e-3f);
        EXPECT_NEAR (there.y, here.y, 1e-3f);
        EXPECT_TRUE (framed.frame.getBounds().toFloat().expanded (0.01f).contains (there));
    }
    // A component starts out invisible, and getComponentAt finds nothing in an invisible one.
    framed.setVisible (true);
    const auto inside = framed.getLocalPoint (&framed.swatch, juce::Point<int> (10, 40));
    EXPECT_EQ (framed.getComponentAt (inside), &framed.swatch);
    // This point is in the frame's bounds but off the tilted swatch, so the hit must be the board
    // and not the frame.
    EXPECT_EQ (framed.getComponentAt (framed.frame.getPosition() + juce::Point<int> (1, 1)), &framed);
}
} // namespace
