#include "vesper/sky/Space.h"
#include "vesper/sky/StillSky.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/FaceKit.h"
#include "tests/support/Fixtures.h"
#include "tests/support/PlaceCheck.h"

#include <gtest/gtest.h>

namespace
{
using namespace meridian;
using meridian::vesper::Space;

/** A sky the size of the cockpit's glass, its windshield where the editor puts it; or a part of
    that size, across which the nebulae's texels still move as on the glass. */
struct GlassSky
{
    explicit GlassSky (int parts = 1)
    {
        space.setBounds (0, 0, 1368 / parts, 241 / parts);
        space.windshield = { 0, 31 / parts, 1368 / parts, 210 / parts };
        space.setVisible (true);
    }
    Space space;
};

void flyFor (Space& space, float seconds)
{
    for (float t = 0.0f; t < seconds; t += 1.0f / 62.0f)
        space.step (1.0f / 62.0f);
}

TEST (Space, EverySpaceStartsWithTheSameSky)
{
    Space a, b;
    for (size_t i = 0; i < a.starField().size(); ++i)
    {
        const auto& s = a.starField()[i];
        EXPECT_EQ (s.x, b.starField()[i].x);
        EXPECT_EQ (s.z, b.starField()[i].z);
        EXPECT_TRUE (s.x >= -1.6f && s.x <= 1.6f && s.y >= -0.45f && s.y <= 0.45f && s.z > 0.03f && s.z <= 1.0f);
    }
    for (int k = 0; k < 3; ++k)
    {
        ASSERT_EQ (a.nebula (k).getWidth(), 480);
        ASSERT_EQ (a.nebula (k).getHeight(), 240);
        EXPECT_EQ (a.nebula (k).getPixelAt (240, 120), b.nebula (k).getPixelAt (240, 120));
    }
    EXPECT_EQ (a.clouds()[0].layer, 0);
    EXPECT_EQ (a.clouds()[1].layer, 1);
    EXPECT_EQ (a.clouds()[1].progress, 0.5f);
    // The nebulae differ from one another and fade out toward their edges.
    EXPECT_NE (a.nebula (0).getPixelAt (240, 120), a.nebula (1).getPixelAt (240, 120));
    EXPECT_EQ (a.nebula (0).getPixelAt (0, 0).getAlpha(), 0);
}

TEST (Space, TheStarsAndNebulaeComeFromTheSeededGeneratorInItsOrder)
{
    // Values worked out apart from this code: the 48-bit generator seeded 3239, 700 stars of four
    // draws, then per nebula 256 lattice draws and its two offsets.
    const Space space;
    const auto& first = space.starField()[0];
    const auto& last = space.starField()[699];
    EXPECT_NEAR (first.x, -0.6715074f, 1e-5f);
    EXPECT_NEAR (first.y, 0.0950695f, 1e-5f);
    EXPECT_NEAR (first.z, 0.8929649f, 1e-5f);
    EXPECT_NEAR (first.w, 0.4312939f, 1e-5f);
    EXPECT_NEAR (last.x, -1.0982929f, 1e-5f);
    EXPECT_NEAR (last.z, 0.1512539f, 1e-5f);
    struct Texel
    {
        int nebula, x, y;
        float alpha; // 0..255
    };
    for (const auto t : { Texel { 0, 240, 120, 0.0f }, Texel { 0, 300, 150, 0.0f }, Texel { 1, 240, 120, 96.73f },
                          Texel { 1, 300, 150, 144.68f }, Texel { 1, 150, 90, 27.05f }, Texel { 2, 240, 120, 13.37f },
                          Texel { 2, 330, 130, 3.03f } })
        EXPECT_NEAR ((float) space.nebula (t.nebula).getPixelAt (t.x, t.y).getAlpha(), t.alpha, 1.5f)
            << "nebula " << t.nebula << " at " << t.x << ", " << t.y;
}

TEST (Space, TheFirstStepMovesNothingAndAPauseAtMostAFrameOfTime)
{
    GlassSky sky;
    const auto before = sky.space.starField();
    sky.space.vblankAt (100.0);
    EXPECT_EQ (sky.space.starField()[7].z, before[7].z);
    sky.space.vblankAt (100.005); // within 1/62 s: no step
    sky.space.vblankAt (160.0);   // a minute later: 0.05 s of flight
    EXPECT_NEAR (before[7].z - sky.space.starField()[7].z, sky.space.flightState().speed * 0.05f, 1e-6f);

    sky.space.setVisible (false);
    const auto hidden = sky.space.starField()[7].z;
    sky.space.vblankAt (200.0);
    EXPECT_EQ (sky.space.starField()[7].z, hidden);
}

TEST (Space, StarsComeBackFarAwayAndStayInsideTheField)
{
    GlassSky sky;
    sky.space.travel = 1.0f;
    sky.space.steer = 1.0f;
    flyFor (sky.space, 20.0f);
    EXPECT_NEAR (sky.space.flightState().speed, 1.6f, 1e-3f);
    EXPECT_NEAR (sky.space.flightState().slide, 0.22f, 1e-3f);
    for (const auto& s : sky.space.starField())
        EXPECT_TRUE (s.x >= -1.6f && s.x <= 1.6f && s.z > 0.03f && s.z <= 1.0f);
    for (const auto& c : sky.space.clouds())
        EXPECT_TRUE (c.progress >= 0.0f && c.progress < 1.0f && c.layer >= 0 && c.layer < 3);
}

struct Look
{
    int specks = 0;  // pixels well above their surroundings: stars, not cloud
    int violet = 0;  // nebula-coloured pixels
    int dark = 0;
};

Look lookAt (const juce::Image& shot)
{
    Look look;
    const auto light = [&] (int x, int y) { return shot.getPixelAt (x, y).getPerceivedBrightness(); };
    for (int y = 3; y < shot.getHeight() - 3; ++y)
        for (int x = 3; x < shot.getWidth() - 3; ++x)
        {
            const auto c = shot.getPixelAt (x, y);
            const float around = (light (x - 3, y) + light (x + 3, y) + light (x, y - 3) + light (x, y + 3)) / 4.0f;
            if (c.getPerceivedBrightness() > around + 0.08f)
                ++look.specks;
            if (c.getBlue() > 60 && c.getBlue() > c.getGreen() + 25 && c.getRed() > c.getGreen())
                ++look.violet;
            if (c.getBrightness() < 0.12f)
                ++look.dark;
        }
    return look;
}

TEST (Space, PaintsANightSkyWithStarsAndNebulae)
{
    for (const float travel : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (travel);
        GlassSky sky;
        sky.space.travel = travel;
        flyFor (sky.space, 6.0f);
        const auto shot = test::paintComponent (sky.space, 1.0f, juce::Colours::black);
        test::shotIfAsked (shot, travel == 0.0f ? "space-cruise" : "space-warp");
        const auto look = lookAt (shot);
        const int pixels = shot.getWidth() * shot.getHeight();
        EXPECT_GT (look.specks, 20);             // stars, …
        EXPECT_LT (look.specks, pixels / 20);    // … on a dark ground, not noise
        EXPECT_GT (look.violet, pixels / 50);    // a nebula in view
        if (travel == 0.0f)
        {
            EXPECT_GT (look.dark, pixels / 4);
        }
    }
}

TEST (Space, PaintsAtDevicePixels)
{
    GlassSky sky;
    flyFor (sky.space, 2.0f);
    const auto shot = test::paintComponent (sky.space, 2.0f, juce::Colours::black);
    EXPECT_EQ (shot.getWidth(), 2736);
    EXPECT_GT (lookAt (shot).specks, 100);
}

TEST (Space, CoversItsGlassAtAFractionalPlaceAndRedrawsOnlyOnceItFlew)
{
    // The glass as the cockpit holds it in its largest window: scaled, at no whole device pixel.
    juce::Component board;
    board.setBounds (0, 0, 1672, 300);
    GlassSky sky;
    sky.space.setBounds (152, 29, 1368, 241);
    board.addAndMakeVisible (sky.space);
    flyFor (sky.space, 2.0f);
    const float scale = 2048.0f / 1672.0f;
    const auto first = test::paintComponent (board, scale, juce::Colours::magenta);
    const auto glass = (sky.space.getBounds().toFloat() * scale).getSmallestIntegerContainer();
    int uncovered = 0;
    for (int y = glass.getY() + 1; y < glass.getBottom() - 1; ++y)
        for (int x = glass.getX() + 1; x < glass.getRight() - 1; ++x)
            uncovered += first.getPixelAt (x, y) == juce::Colours::magenta;
    EXPECT_EQ (uncovered, 0);

    int same = 0, moved = 0;
    const auto again = test::paintComponent (board, scale, juce::Colours::magenta);
    sky.space.step (1.0f / 62.0f);
    const auto later = test::paintComponent (board, scale, juce::Colours::magenta);
    for (int y = glass.getY(); y < glass.getBottom(); ++y)
        for (int x = glass.getX(); x < glass.getRight(); ++x)
        {
            same += again.getPixelAt (x, y) == first.getPixelAt (x, y);
            moved += later.getPixelAt (x, y) != first.getPixelAt (x, y);
        }
    EXPECT_EQ (same, glass.getWidth() * glass.getHeight());
    EXPECT_GT (moved, 0);
}

TEST (Space, AtRestItsBackdropIsBlendedBetweenKeysWithinTwoLevelsOfAnExactOne)
{
    // Painted at every step, a sky at rest blends its backdrop between exact keys; a sky flown
    // the same way and painted only at the compared step makes it afresh. The moments run
    // through both clouds' ends, a turn (where nothing is blended) and the calm after it; now
    // and then a step is a stall's longest, which outruns the key in the making.
    const auto steerAt = [] (int step) { return step >= 200 && step < 260 ? 0.7f : 0.0f; };
    const auto secondsAt = [] (int step) { return step % 50 < 6 ? 0.05f : 1.0f / 62.0f; };
    const std::vector<int> moments { 3, 57, 130, 230, 420, 775, 1001, 1550 };
    GlassSky flown (3);
    for (int step = 1; step <= moments.back(); ++step)
    {
        flown.space.steer = steerAt (step);
        flown.space.step (secondsAt (step));
        const auto shot = test::paintComponent (flown.space, 1.25f, juce::Colours::black);
        if (std::find (moments.begin(), moments.end(), step) == moments.end())
            continue;
        SCOPED_TRACE (step);
        GlassSky fresh (3);
        for (int k = 1; k <= step; ++k)
        {
            fresh.space.steer = steerAt (k);
            fresh.space.step (secondsAt (k));
        }
        const auto exact = test::paintComponent (fresh.space, 1.25f, juce::Colours::black);
        EXPECT_EQ (test::changedShare (exact, shot, nullptr, steerAt (step) != 0.0f ? 0 : 2), 0.0f);
    }

    // A step of a turn makes every row; a second at rest, once the turn has died away, makes
    // less than a quarter of what 62 such steps would.
    const auto paintedStep = [&] (float steer)
    {
        const auto made = flown.space.gridRowsMade();
        flown.space.steer = steer;
        flown.space.step (1.0f / 62.0f);
        test::paintComponent (flown.space, 1.25f);
        return flown.space.gridRowsMade() - made;
    };
    const auto rowsAStep = paintedStep (0.3f);
    EXPECT_GT (rowsAStep, 40);
    for (int k = 0; k < 300; ++k)
        paintedStep (0.0f);
    int64_t atRest = 0;
    for (int k = 0; k < 62; ++k)
        atRest += paintedStep (0.0f);
    EXPECT_LT (atRest, 62 * rowsAStep / 4);
}

class StillSkyTest : public ::testing::Test
{
protected:
    StillSkyTest() { environment.set ("VESPER_ART_DIR", folder.get().getFullPathName()); }

    void writeStill (const char* name, juce::Colour colour)
    {
        juce::Image image (juce::Image::RGB, 64, 12, true);
        image.clear (image.getBounds(), colour);
        juce::JPEGImageFormat jpeg;
        const auto file = folder.get().getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (jpeg.writeImageToStream (image, out));
    }

    ::vesper::test::TemporaryFolder folder;
    ::vesper::test::EnvironmentScope environment;
    meridian::vesper::StillSky still;
};

TEST_F (StillSkyTest, ShowsTheChannelsPictureAndReloadsOnceShownAgain)
{
    writeStill ("sky-crunch.jpg", juce::Colour (0xff3050a0u));
    still.setBounds (0, 0, 171, 30);
    still.setVisible (true);
    still.channel = 2;
    auto centre = test::paintComponent (still, 1.0f).getPixelAt (85, 15);
    EXPECT_LT (test::colourDistance (centre, juce::Colour (0xff3050a0u)), 12);

    still.setVisible (false);
    writeStill ("sky-crunch.jpg", juce::Colour (0xffa05030u));
    still.setVisible (true);
    centre = test::paintComponent (still, 2.0f).getPixelAt (170, 30);
    EXPECT_LT (test::colourDistance (centre, juce::Colour (0xffa05030u)), 12);

    still.channel = 9; // beyond the last: the last channel's picture
    writeStill ("sky-hi-gain.jpg", juce::Colour (0xff20a040u));
    EXPECT_LT (test::colourDistance (test::paintComponent (still, 1.0f).getPixelAt (85, 15), juce::Colour (0xff20a040u)), 12);
}

TEST_F (StillSkyTest, AMissingOrDamagedStillKeepsTheDarkFill)
{
    still.setBounds (0, 0, 100, 20);
    still.setVisible (true);
    EXPECT_EQ (test::paintComponent (still, 1.0f).getPixelAt (50, 10), juce::Colour (0xff010104u));
    const auto damaged = folder.get().getChildFile ("sky-edge.jpg");
    ASSERT_TRUE (damaged.replaceWithText ("\xff\xd8\xff\xe0 not really a picture"));
    still.channel = 1;
    const auto shot = test::paintComponent (still, 1.0f);
    EXPECT_EQ (test::inkCount (shot, juce::Colour (0xff010104u), 0), 0);
}
} // namespace
