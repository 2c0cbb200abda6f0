/*
 * Pins the random marks on the cockpit's instrument glass to fixed numbers. WearRandom is checked
 * first, against golden draws and draw by draw against juce::Random, since the marks depend on its
 * sequence. The glass tests then take the bounds of the instrument window's polygon, check the
 * seed derived from them, and compare the scratches and pits that makeGlassWear returns. A change
 * to the polygon, the seed rule or the order of draws shows up here as a failed number.
 */
#include "vesper/detail/GlassWear.h"
#include "vesper/detail/InstrumentWindow.h"
#include "vesper/detail/WearRandom.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace meridian::vesper::detail;

juce::Rectangle<float> cockpitGlass() { return InstrumentWindow::polygon (InstrumentWindow::glass).getBounds(); }

GlassWear cockpitWear()
{
    const auto style = InstrumentWindow::glassStyle();
    return makeGlassWear (cockpitGlass(), style.wear, style.top, style.bottom);
}

TEST (WearRandom, FollowsThe48BitRuleFromItsSeed)
{
    WearRandom random (2002587);
    const uint32_t golden[] { 1693999621u, 2489075816u, 2738999333u, 2501336155u, 696700332u };
    for (const auto expected : golden)
        EXPECT_EQ ((uint32_t) random.nextInt(), expected);

    WearRandom floats (2002587);
    // The same draws as above, divided by 2^32: 1693999621 / 4294967296 = 0.394415.
    EXPECT_EQ (floats.nextFloat(), 0.394415020942688f);
    EXPECT_EQ (floats.nextFloat(), 0.5795331001281738f);

    juce::Random reference (2002587);
    WearRandom ours (2002587);
    for (int i = 0; i < 1000; ++i)
    {
        // Mixing the two kinds of draw also checks that both advance the state equally; once they
        // fell out of step, all later draws would differ, so the first mismatch ends the test.
        ASSERT_EQ (ours.nextFloat(), reference.nextFloat()) << "draw " << i;
        ASSERT_EQ (ours.nextInt (4), reference.nextInt (4)) << "draw " << i;
    }
}

TEST (WearRandom, NeverReachesOneAndTakesAnySeed)
{
    // The state that steps to bits 16 … 47 all set: its draw, 2^32 - 1, rounds to 1 as a float.
    WearRandom top (6120242490025);
    EXPECT_EQ (top.nextFloat(), 1.0f - std::numeric_limits<float>::epsilon());
    WearRandom same (6120242490025);
    // The top draw scaled by 10 is just under 10 and is cut to 9, so the upper bound is never
    // returned.
    EXPECT_EQ (same.nextInt (10), 9);
    WearRandom negative (std::numeric_limits<int64_t>::min());
    EXPECT_GE (negative.nextInt (7), 0);
}

TEST (GlassWear, TheCockpitGlassGets95ScratchesAnd11PitsFromItsGeometry)
{
    const auto glass = cockpitGlass();
    // The geometry comes first because the seed is made from it; if these fail, the marks below
    // cannot match either.
    EXPECT_FLOAT_EQ (glass.getX(), 745.8f);
    EXPECT_FLOAT_EQ (glass.getWidth(), 180.48004f);
    EXPECT_EQ (wearSeed (glass), 2002587);

    const auto marks = cockpitWear();
    ASSERT_EQ (marks.scratches.size(), 95u);
    ASSERT_EQ (marks.pits.size(), 11u);

    struct Golden { size_t index; float startX, startY, endX, endY, width; };
    for (const auto& g : { Golden { 0, 775.07623f, 267.05872f, 793.44034f, 261.17146f, 0.54115489f },
                           Golden { 94, 900.65682f, 336.74209f, 907.03025f, 348.59920f, 0.39484431f } })
    {
        SCOPED_TRACE (g.index);
        const auto& s = marks.scratches[g.index];
        EXPECT_NEAR (s.start.x, g.startX, 1e-3f);
        EXPECT_NEAR (s.start.y, g.startY, 1e-3f);
        EXPECT_NEAR (s.end.x, g.endX, 1e-3f);
        EXPECT_NEAR (s.end.y, g.endY, 1e-3f);
        EXPECT_NEAR (s.width, g.width, 1e-6f);
    }
    EXPECT_NEAR (marks.pits[0].centre.x, 840.14735f, 1e-3f);
    EXPECT_NEAR (marks.pits[0].centre.y, 324.97887f, 1e-3f);
    EXPECT_EQ (marks.pits[0].ticks.size(), 7u);
    EXPECT_NEAR (marks.pits[10].centre.x, 883.49287f, 1e-3f);
    EXPECT_EQ (marks.pits[10].ticks.size(), 4u);
    size_t ticks = 0;
    // 7 and 4 ticks belong to the two pits checked above; the other nine share 49.
    for (const auto& pit : marks.pits)
        ticks += pit.ticks.size();
    EXPECT_EQ (ticks, 60u);

    int light = 0;
    const auto brightened = InstrumentWindow::glassStyle().top.brighter (0.9f);
    for (const auto& s : marks.scratches)
    {
        // Scratches carry their own alpha, so it is made opaque before the colours are compared.
        // The rest, 95 - 66 = 29, are dark.
        light += s.colour.withAlpha ((juce::uint8) 255) == brightened;
        // Widened a little, because contains() leaves out the right and bottom edges and rounding
        // may put a start there.
        EXPECT_TRUE (glass.expanded (0.01f).contains (s.start));
        EXPECT_GE (s.width, 0.3f);
        EXPECT_LT (s.width, 0.7f);
    }
    EXPECT_EQ (light, 66) << "light and dark scratches in the golden mix";
}

TEST (GlassWear, TheSameGeometryGivesTheSameMarksAndSmallOrBrokenPlatesGiveFewOrNone)
{
    const auto a = cockpitWear(), b = cockpitWear();
    ASSERT_EQ (a.scratches.size(), b.scratches.size());
    for (size_t i = 0; i < a.scratches.size(); ++i)
        EXPECT_EQ (a.scratches[i].end, b.scratches[i].end);

    const auto c = juce::Colours::grey;
    struct Case { const char* name; juce::Rectangle<float> plate; float wear; size_t scratches, pits; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // At full wear, 35 x 44 = 1540 gives 7 scratches and 40 x 44 = 1760 gives 8, which fits one
    // for each 220 of area. The first pit appears between these two sizes.
    const Case cases[] = {
        { "seven scratches, no pits", { 0, 0, 35, 44 }, 1.0f, 7, 0 },
        { "eight scratches, one pit", { 0, 0, 40, 44 }, 1.0f, 8, 1 },
        { "no wear", { 0, 0, 400, 400 }, 0.0f, 0, 0 },
        { "negative wear", { 0, 0, 400, 400 }, -1.0f, 0, 0 },
        { "empty plate", { 10, 10, 0, 50 }, 1.0f, 0, 0 },
        { "not a number", { nan, 0, 100, 100 }, 1.0f, 0, 0 },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        // One grey serves for both colours, as just the counts matter here.
        const auto marks = makeGlassWear (k.plate, k.wear, c, c);
        EXPECT_EQ (marks.scratches.size(), k.scratches);
        EXPECT_EQ (marks.pits.size(), k.pits);
    }
}
} // namespace
