#include "capture/rig/RigPlayer.h"
#include "tests/capture/rig/RigTestRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using quillmark::rigplayer::CleanMatch;
using namespace vesper::test;

/** A harness whose captures carry clean matches equal to their own delay and polarity. */
void matchCleanly (RigHarness& rig, int lagA, bool invertA, int lagB, bool invertB, double allpassHzA = 0.0)
{
    CleanMatch a;
    a.lagSamples = lagA;
    a.invert = invertA;
    a.allpassHz[0] = allpassHzA;
    CleanMatch b;
    b.lagSamples = lagB;
    b.invert = invertB;
    rig.player.alignment.cleanMatches = { { "a", a }, { "b", b } };
    rig.player.rebuildDelayTable();
}

std::vector<float> impulseAt (size_t at, size_t length)
{
    std::vector<float> x (length, 0.0f);
    x[at] = 1.0f;
    return x;
}

struct BlendCase
{
    int lagA;
    float gainA;
    int lagB;
    float gainB;
    float blend;
};

// Full band, amount 0.3: out = 0.7 x model + 0.3 x the clean signal matched to each model in time
// and polarity, crossfaded like the models. Linear captures give the true lag and polarity.
TEST (RigCleanBlend, MatchesEachCaptureInTimeAndPolarity)
{
    const BlendCase cases[] = {
        { 10, 1.0f, 30, 0.5f, 0.0f },   // A alone, delayed 20 to line up with B
        { 10, 1.0f, 30, 0.5f, 1.0f },   // B alone
        { 10, -0.5f, 30, 0.5f, 0.0f },  // inverted A: its clean copy is inverted too
        { 12, -0.8f, 4, -0.25f, 0.5f }, // both inverted, half way
        { 7, 0.6f, 7, -0.6f, 0.25f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "lags " << c.lagA << ", " << c.lagB << " blend " << c.blend);
        RigHarness rig (c.lagA, c.gainA, c.lagB, c.gainB);
        matchCleanly (rig, c.lagA, c.gainA < 0.0f, c.lagB, c.gainB < 0.0f);
        rig.player.cleanBlend.amount = 0.3f;
        rig.player.cleanBlend.crossoverHz = 20000.0f;
        rig.player.blendTarget = c.blend;
        rig.settle();
        ASSERT_TRUE (rig.player.cleanBlend.isEnabled());
        EXPECT_EQ (rig.player.cleanBlend.engagedShare(), 1.0f);

        const auto y = rig.run (impulseAt (1000, 2048));
        const size_t at = 1000 + (size_t) std::max (c.lagA, c.lagB);
        const auto part = [] (float g) { return 0.7f * g + 0.3f * (g < 0.0f ? -1.0f : 1.0f); };
        const float expected = (1.0f - c.blend) * part (c.gainA) + c.blend * part (c.gainB);
        EXPECT_NEAR (y[at], expected, 1e-4f);
        float elsewhere = 0.0f;
        for (size_t i = 0; i < y.size(); ++i)
            if (i != at)
                elsewhere = std::max (elsewhere, std::abs (y[i]));
        EXPECT_LT (elsewhere, 1e-5f) << "no comb: one aligned arrival";
        EXPECT_EQ (rig.audioHeapCalls, 0);
    }
}

TEST (RigCleanBlend, CleanCopyTakesTheCapturesAllPass)
{
    // A silent capture leaves only the matched clean copy: 0.3 x the first-order all-pass.
    RigHarness rig (5, 0.0f, 5, 0.0f);
    matchCleanly (rig, 5, false, 5, false, 1000.0);
    rig.player.cleanBlend.amount = 0.3f;
    rig.player.cleanBlend.crossoverHz = 20000.0f;
    rig.settle();
    const auto y = rig.run (impulseAt (1000, 2048));
    const double t = std::tan (M_PI * 1000.0 / 48000.0);
    const double c = (t - 1.0) / (t + 1.0);
    EXPECT_NEAR (y[1005], 0.3 * c, 1e-5);
    EXPECT_NEAR (y[1006], 0.3 * (1.0 - c * c), 1e-5);
    EXPECT_NEAR (y[1007], 0.3 * -c * (1.0 - c * c), 1e-5);
    EXPECT_NEAR (y[1004], 0.0, 1e-6);
}

TEST (RigCleanBlend, CrossoverBlendsBelowAndKeepsTheModelAbove)
{
    RigHarness rig (0, 0.5f, 0, 0.5f);
    matchCleanly (rig, 0, false, 0, false);
    rig.player.cleanBlend.amount = 0.3f;
    rig.player.cleanBlend.crossoverHz = 500.0f;
    rig.settle();
    EXPECT_FLOAT_EQ (rig.player.cleanBlend.designedCrossover(), 500.0f) << "swept up once engaged";

    EXPECT_NEAR (tailPeak (rig.run (sineAt (30.0, 48000)), 9600), 0.5f * 0.65f, 0.003f) << "blend below";
    EXPECT_NEAR (tailPeak (rig.run (sineAt (9000.0, 9600)), 4800), 0.5f * 0.5f, 0.003f) << "model above";
    EXPECT_NEAR (tailPeak (rig.run (sineAt (500.0, 9600)), 4800), 0.5f * std::hypot (0.65f, 0.5f) / std::sqrt (2.0f), 0.01f)
        << "the split recombines at the corner";

    rig.player.cleanBlend.amount = 0.0f;
    (void) rig.run (std::vector<float> (64, 0.0f));
    EXPECT_TRUE (rig.player.cleanBlend.isEnabled()) << "sweeps down before it fades";
    rig.settle (96000);
    EXPECT_FALSE (rig.player.cleanBlend.isEnabled());
    EXPECT_NEAR (tailPeak (rig.run (sineAt (30.0, 48000)), 9600), 0.25f, 1e-4f);
    EXPECT_EQ (rig.audioHeapCalls, 0);
}

TEST (RigCleanBlend, PolarityOfAPlayingModelRampsANewModelJumps)
{
    RigHarness rig (3, 1.0f, 3, 1.0f);
    matchCleanly (rig, 3, false, 3, false);
    rig.player.cleanBlend.amount = 0.5f;
    rig.player.cleanBlend.crossoverHz = 20000.0f;
    rig.settle();
    EXPECT_EQ (rig.player.cleanBlend.slotSign (0), 1.0f);

    matchCleanly (rig, 3, true, 3, false);
    (void) rig.run (std::vector<float> (64, 0.0f));
    const float k = std::exp (-64.0f / 480.0f);
    EXPECT_NEAR (rig.player.cleanBlend.slotSign (0), -1.0f + 2.0f * k, 1e-5f) << "10 ms ramp, no flip";
    EXPECT_EQ (rig.player.cleanBlend.slotSign (1), 1.0f) << "B is silent at mix 0 and jumps";
}

TEST (RigCleanBlend, RawDelayIsHeldToTheRingLimit)
{
    RigHarness rig (0, 1.0f, 0, 1.0f);
    matchCleanly (rig, 5000, false, -20, false);
    EXPECT_EQ (rig.player.liveTable()->rawDelay[0], 2048);
    EXPECT_EQ (rig.player.liveTable()->rawDelay[1], 0);
    RigHarness fast (0, 1.0f, 0, 1.0f, 96000.0);
    fast.player.alignment.lagRate = 96000.0;
    matchCleanly (fast, 9000, false, 0, false);
    EXPECT_EQ (fast.player.liveTable()->rawDelay[0], 4096);
}
} // namespace
