/*
 * Steps a lever that clicks into detents and follows its target with a spring. A wheel event picks
 * the detent and starts the timer; the ticks then move the spring and report its position, until
 * it snaps onto the target and the timer stops. The rig calls the timer callback itself, so the
 * results do not depend on real time.
 */
#include "face/widgets/DetentLever.h"
#include "tests/support/FaceKit.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
using namespace meridian;

// The smallest lever: 40 units a detent, drawn nowhere.
struct TestLever : face::DetentLever
{
    // The two mappings are inverses within the range: position 2 gives y = 100, and y = 100 gives
    // 2. positionForY clamps, so y = 0 gives 0 and not -0.5.
    float yForPosition (float position) const override { return 20.0f + 40.0f * position; }
    float positionForY (float y) const override { return juce::jlimit (0.0f, (float) (detentCount - 1), (y - 20.0f) / 40.0f); }
};

struct Rig
{
    Rig()
    {
        lever.setBounds (0, 0, 40, 160);
        lever.onDetent = [this] (int d) { detents.push_back (d); };
        lever.onMove = [this] (float p) { moves.push_back (p); };
    }
    void wheel (float deltaY, bool reversed = false)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        details.isReversed = reversed;
        lever.mouseWheelMove (test::mouseAt (lever, { 20.0f, 20.0f }, {}), details);
    }
    // Ticks the timer while it runs, at most a second's worth; returns the ticks taken.
    int settle()
    {
        // The cap of 60 turns a spring that never settles into a failed check instead of a hang.
        int ticks = 0;
        while (lever.isTimerRunning() && ticks < 60)
        {
            lever.timerCallback();
            ++ticks;
        }
        return ticks;
    }
    TestLever lever;
    std::vector<int> detents;
    std::vector<float> moves;
};

TEST (DetentLever, OneDetentStepSettlesUnderdampedExactlyOnTheTarget)
{
    Rig rig;
    rig.wheel (-0.5f);
    EXPECT_EQ (rig.lever.detent, 1);
    EXPECT_EQ (rig.detents, std::vector<int> { 1 });
    EXPECT_TRUE (rig.lever.isTimerRunning());
    const int ticks = rig.settle();
    EXPECT_FALSE (rig.lever.isTimerRunning()) << "settled within a second";
    // Exact comparison is meant: the last tick puts value and velocity on the target itself, where
    // a decaying spring would just come near.
    EXPECT_EQ (rig.lever.spring.value, 1.0f);
    EXPECT_EQ (rig.lever.spring.velocity, 0.0f);
    ASSERT_EQ ((int) rig.moves.size(), ticks) << "onMove once a tick, the snapping one included";
    EXPECT_EQ (rig.moves.back(), 1.0f);
    EXPECT_GT (*std::max_element (rig.moves.begin(), rig.moves.end()), 1.0f) << "slightly underdamped";
}

TEST (DetentLever, WheelAtAnEndKeepsTheDetentAndRestsAtOnce)
{
    struct Case { const char* name; int start; float delta; bool reversed; };
    const Case cases[] = {
        { "up at the first", 0, 0.5f, false },
        { "down at the last", 3, -0.5f, false },
        { "reversed down at the first", 0, -0.5f, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig;
        rig.lever.detent = c.start;
        // The spring has to be placed along with the detent, or it would travel from 0 to 3 and
        // take many ticks.
        rig.lever.spring.snapTo ((float) c.start);
        rig.wheel (c.delta, c.reversed);
        EXPECT_EQ (rig.lever.detent, c.start);
        EXPECT_TRUE (rig.detents.empty());
        EXPECT_TRUE (rig.lever.isTimerRunning()) << "the spring is restarted";
        // The spring already stands on its target at no speed, so the first tick snaps it, reports
        // the place once and stops the timer.
        EXPECT_EQ (rig.settle(), 1);
        EXPECT_EQ (rig.moves, std::vector<float> { (float) c.start });
    }
}

TEST (DetentLever, ZeroOrBrokenWheelDeltasDoNothing)
{
    Rig rig;
    for (const float delta : { 0.0f, std::numeric_limits<float>::quiet_NaN() })
        rig.wheel (delta);
    EXPECT_FALSE (rig.lever.isTimerRunning());
    EXPECT_EQ (rig.lever.detent, 0);
    rig.wheel (0.5f, true);
    EXPECT_EQ (rig.detents, std::vector<int> { 1 }) << "reversed up is down";
}
} // namespace
