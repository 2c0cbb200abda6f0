/*
 * Steps a lamp through time by hand: a test sets the source level, moves a manual clock to a
 * chosen millisecond and polls once, then checks the shown value, the count of repaints asked, or
 * a painted image. Holding and fading depend on the order of those polls, since a peak is timed
 * from the poll that first saw it. The later tests paint the lamp over a dark ground and compare
 * single pixels, with and without art.
 */
#include "face/art/ArtFiles.h"
#include "face/widgets/Lamp.h"
#include "tests/support/FaceKit.h"
#include "tests/support/GeneratedCockpitArt.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace meridian;

const juce::Colour ground { 0xff101018u };

// The lamp reads the source level and the clock through lambdas that capture this, so a rig must
// stay where it was built. The lamp is declared last: what it reads exists before it and outlives
// it.
struct Rig
{
    Rig (double holdMs, double fadeMs, juce::Image image = {})
        : art (std::move (image)), lamp (art, [this] { return source; }, holdMs, fadeMs)
    {
        lamp.clock = [this] { return (double) clock.now(); };
        lamp.setBounds (0, 0, 40, 40);
    }
    // Moves the clock on and lets the lamp poll.
    void at (uint32_t ms)
    {
        // Times count from the rig's start, so at (1000) after at (33) advances by 967. They must
        // not go backwards, because the unsigned difference would wrap round.
        clock.advance (ms - (clock.now() - start));
        lamp.timerCallback();
    }
    juce::Image art;
    float source = 0.0f;
    test::ManualClock clock;
    uint32_t start = clock.now();
    face::Lamp lamp;
};

TEST (Lamp, HoldsThePeakThenFadesItToExactlyDark)
{
    Rig rig (1000.0, 500.0);
    EXPECT_TRUE (rig.lamp.isTimerRunning());
    bool clicks = true, childClicks = true;
    rig.lamp.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks) << "lets clicks through";
    rig.source = 1.0f;
    rig.at (0);
    rig.source = 0.0f;
    struct Step { uint32_t ms; float shown; };
    // The peak is seen at 0 ms and held to 1000. 1250 is 250 of the 500 ms fade, so 0.5; 1400
    // leaves 1 - 400/500 = 0.2.
    const Step steps[] = { { 33, 1.0f }, { 1000, 1.0f }, { 1250, 0.5f }, { 1400, 0.2f }, { 1500, 0.0f }, { 1533, 0.0f } };
    for (const auto& s : steps)
    {
        rig.at (s.ms);
        EXPECT_FLOAT_EQ (rig.lamp.shownValue(), s.shown) << s.ms << " ms";
    }
    // Exact on purpose: the float comparison in the loop would let a tiny remainder pass as dark.
    EXPECT_EQ (rig.lamp.shownValue(), 0.0f);
    EXPECT_EQ (rig.lamp.repaintsAsked(), 4) << "lit, 0.5, 0.2, dark";
}

TEST (Lamp, ARisingSourceWhileFadingBecomesThePeakAtOnce)
{
    Rig rig (150.0, 350.0);
    rig.source = 0.6f;
    rig.at (0);
    rig.source = 0.0f;
    rig.at (300); // fading: 0.6 × (1 - 150/350)
    EXPECT_NEAR (rig.lamp.shownValue(), 0.6f * (1.0f - 150.0f / 350.0f), 1e-5f);
    rig.source = 0.9f;
    rig.at (310);
    EXPECT_FLOAT_EQ (rig.lamp.shownValue(), 0.9f);
    rig.source = 0.0f;
    rig.at (450);
    EXPECT_FLOAT_EQ (rig.lamp.shownValue(), 0.9f) << "a new hold from 310 ms";
    // The new hold ends at 310 + 150 = 460 ms; 635 is 175 ms later, half of the 350 ms fade, so
    // 0.9 has fallen to 0.45.
    rig.at (635);
    EXPECT_NEAR (rig.lamp.shownValue(), 0.45f, 1e-5f);
}

TEST (Lamp, SteadyOrBrokenSourcesCauseNoRepaint)
{
    Rig rig (300.0, 400.0);
    rig.source = 0.4f;
    rig.at (0);
    // Runs far past hold plus fade (700 ms): a source that stays up keeps the lamp up, and only
    // the first poll asks for a repaint.
    for (uint32_t ms = 33; ms < 3000; ms += 33)
        rig.at (ms);
    EXPECT_EQ (rig.lamp.repaintsAsked(), 1);
    rig.source = 0.405f;
    rig.at (3100);
    EXPECT_EQ (rig.lamp.repaintsAsked(), 1) << "within 0.01";

    Rig broken (300.0, 400.0);
    broken.source = std::numeric_limits<float>::quiet_NaN();
    broken.at (0);
    broken.source = std::numeric_limits<float>::infinity();
    broken.at (33);
    EXPECT_FLOAT_EQ (broken.lamp.shownValue(), 1.0f) << "infinity clamps to full";

    const juce::Image none;
    // A null source function and a fade of zero length: the poll must neither call the one nor
    // divide its way to a lit value through the other.
    face::Lamp empty (none, nullptr, 100.0, 0.0);
    empty.timerCallback();
    EXPECT_EQ (empty.shownValue(), 0.0f);
    EXPECT_EQ (empty.repaintsAsked(), 0);
}

TEST (Lamp, DrawsTheArtFadedOrTheRoundLampWithoutIt)
{
    Rig bare (1000.0, 500.0);
    EXPECT_EQ (test::inkCount (test::paintComponent (bare.lamp, 1.0f, ground), ground, 0), 0) << "no art, dotSize 0";

    bare.lamp.dotSize = 20.0f;
    bare.lamp.colour = juce::Colour (0xffff4646u);
    auto image = test::paintComponent (bare.lamp, 2.0f, ground);
    EXPECT_EQ (image.getPixelAt (40, 40), juce::Colour (0xff070709u)) << "dark: the empty lens";
    bare.source = 1.0f;
    bare.at (0);
    image = test::paintComponent (bare.lamp, 2.0f, ground);
    test::shotIfAsked (image, "lamp-drawn@2x");
    EXPECT_EQ (image.getPixelAt (40, 40), juce::Colour (0xffff4646u));
    // At 2x this pixel lies about 8.5 units down, while the 20 unit lens starts at 10, so its red
    // can only come from the glow.
    EXPECT_GT (image.getPixelAt (40, 17).getRed(), ground.getRed() + 20) << "the glow spills past the lens";

    juce::Image art (juce::Image::ARGB, 16, 16, true);
    art.clear (art.getBounds(), juce::Colour (0xff40e0a0u));
    Rig sprite (1000.0, 500.0, art);
    image = test::paintComponent (sprite.lamp, 1.0f, ground);
    EXPECT_EQ (test::inkCount (image, ground, 0), 0) << "dark art draws nothing";
    sprite.source = 0.5f;
    sprite.at (0);
    image = test::paintComponent (sprite.lamp, 1.0f, ground);
    test::shotIfAsked (image, "lamp-art");
    // Unstretched, the 16 px art centred in 40 would cover 12 to 28; ink this near the corner
    // shows that it fills the bounds.
    EXPECT_LE (test::colourDistance (image.getPixelAt (2, 37), ground.interpolatedWith (juce::Colour (0xff40e0a0u), 0.5f)), 2)
        << "stretched over the bounds at half opacity";
}

TEST (Lamp, DrawsTheGeneratedLampSpriteFadingOut)
{
    VESPER_REQUIRE_GENERATED_ART();
    juce::MemoryBlock bytes;
    meridian::test::generatedCockpitArtFolder().getChildFile ("lamp-0.webp").loadFileAsData (bytes);
    const auto art = face::decodeArt (bytes.getData(), bytes.getSize(), "lamp-0.webp");
    ASSERT_TRUE (art.isValid()) << "lamp-0.webp";
    Rig rig (1000.0, 500.0, art);
    rig.lamp.setBounds (0, 0, 66, 38);
    rig.source = 1.0f;
    rig.at (0);
    const auto lit = test::paintComponent (rig.lamp, 2.0f, ground);
    test::shotIfAsked (lit, "lamp-sprite@2x");
    rig.source = 0.0f;
    rig.at (1250);
    const auto half = test::paintComponent (rig.lamp, 2.0f, ground);
    const auto centre = juce::Point<int> (66, 38);
    EXPECT_GT (test::colourDistance (lit.getPixelAt (centre.x, centre.y), ground), 40);
    // Halfway through the fade the sprite is blended half into the ground, so its distance from
    // the ground colour halves too.
    EXPECT_NEAR (test::colourDistance (half.getPixelAt (centre.x, centre.y), ground),
                 test::colourDistance (lit.getPixelAt (centre.x, centre.y), ground) / 2.0, 3.0)
        << "half faded";
}
} // namespace
