#include "dsp/tuner/LevelHistory.h"

#include "tests/support/TunerSignals.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace meridian;

namespace
{
constexpr std::uint32_t tickMs = 33;

/** Drives a level history with one level per tick: dB as a function of the tick's time in s. */
struct LevelDriver
{
    LevelHistory history;
    std::uint32_t nowMs = 50000;
    std::vector<LevelHistory::NoteState> states;
    bool everFlagged = false;

    template <typename LevelDb>
    void run (double seconds, float frequencyHz, LevelDb levelDb)
    {
        for (double t = 0; t < seconds; t += tickMs / 1000.0)
        {
            nowMs += tickMs;
            history.update (std::pow (10.0, levelDb (t) / 20.0), frequencyHz, nowMs);
            everFlagged = everFlagged || history.humHz != 0;
            if (states.empty() || states.back() != history.noteState())
                states.push_back (history.noteState());
        }
    }
};
/** Idle input: the level of noise wanders by a dB or so. */
double noiseFloor (double t)
{
    return -85.0 + std::sin (t * 23.0);
}
} // namespace

TEST (LevelHistory, HumTestNamesMainsFrequenciesAndTheirFirstHarmonics)
{
    struct Case
    {
        float hz;
        int hum;
    };
    const Case cases[] { { 50, 50 }, { 100, 50 }, { 150, 50 }, { 200, 50 }, { 60, 60 }, { 120, 60 }, { 180, 60 },
                         { 240, 60 }, { 110, 0 }, { 100.3f, 0 }, { 100.2f, 50 }, { 82.41f, 0 }, { 300, 0 }, { 0, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hz);
        EXPECT_EQ (LevelHistory::humTest (c.hz), c.hum);
    }
}

// Mains hum through the whole tuner: a steady sine at 50, 60 or 100 Hz becomes a sustained
// tone within about a second and raises the flag.
TEST (LevelHistory, SteadyMainsHumIsFlagged)
{
    struct Case
    {
        double hz;
        int hum;
    };
    for (const auto& c : { Case { 60.0, 60 }, Case { 50.0, 50 }, Case { 100.0, 50 } })
    {
        SCOPED_TRACE (c.hz);
        vesper::test::TunerRig rig (48000.0);
        double flaggedAt = -1.0;
        rig.run (vesper::test::pureTone (c.hz, 48000.0, 2.0, 0.05, 0.0), [&] (double seconds)
        {
            if (flaggedAt < 0 && rig.needle->humHz == c.hum)
                flaggedAt = seconds;
        });
        EXPECT_EQ (rig.needle->humHz, c.hum);
        EXPECT_EQ (rig.needle->levels.noteState(), LevelHistory::sustained);
        EXPECT_GT (flaggedAt, 0.5);
        EXPECT_LT (flaggedAt, 1.3);
    }
}

TEST (LevelHistory, APluckedLowEStringIsNeverFlagged)
{
    vesper::test::TunerRig rig (48000.0);
    bool everFlagged = false;
    std::vector<LevelHistory::NoteState> states;
    rig.run (vesper::test::pluckedString (82.41, 48000.0, 5.0, 0.5), [&] (double)
    {
        everFlagged = everFlagged || rig.needle->humHz != 0;
        if (states.empty() || states.back() != rig.needle->levels.noteState())
            states.push_back (rig.needle->levels.noteState());
    });
    EXPECT_FALSE (everFlagged);
    // Idle before the pluck, then an attack that the decay never turns into a steady tone.
    EXPECT_EQ (states, (std::vector<LevelHistory::NoteState> { LevelHistory::idle, LevelHistory::attack }));
}

TEST (LevelHistory, ADecayingStringAtAHumFrequencyStaysAnAttack)
{
    LevelDriver driver;
    driver.run (1.0, 0.0f, noiseFloor);
    driver.run (4.0, 120.0f, [] (double t) { return -20.0 - 10.0 * t; });
    EXPECT_FALSE (driver.everFlagged);
    EXPECT_EQ (driver.states, (std::vector<LevelHistory::NoteState> { LevelHistory::idle, LevelHistory::attack }));
}

TEST (LevelHistory, NoteClassesFollowAHeldNoteThroughItsDecay)
{
    LevelDriver driver;
    driver.run (1.0, 0.0f, noiseFloor);
    driver.run (1.5, 110.0f, [] (double) { return -20.0; });
    EXPECT_EQ (driver.history.noteState(), LevelHistory::sustained);
    driver.run (3.0, 110.0f, [] (double t) { return -20.0 - 6.0 * t; });
    EXPECT_EQ (driver.states, (std::vector<LevelHistory::NoteState> { LevelHistory::idle, LevelHistory::attack,
                                                                       LevelHistory::sustained, LevelHistory::idle }));
    EXPECT_FALSE (driver.everFlagged);
}

TEST (LevelHistory, AKnownHumPlateauTellsNotesFromLevelChanges)
{
    {
        LevelDriver driver;
        driver.run (2.0, 60.0f, [] (double) { return -38.0; });
        ASSERT_EQ (driver.history.humHz, 60);
        EXPECT_FLOAT_EQ (driver.history.plateau(), -38.0f);

        // A pluck more than 3 dB above the plateau is a note: an attack, no flag.
        driver.run (0.01, 82.4f, [] (double) { return -30.0; });
        EXPECT_EQ (driver.history.noteState(), LevelHistory::attack);
        EXPECT_EQ (driver.history.humHz, 0);
    }
    {
        // The hum sags slowly, then rises by 3 dB but stays under plateau + 3 dB: no new note,
        // the sustained state ends instead.
        LevelDriver driver;
        driver.run (2.0, 60.0f, [] (double) { return -38.0; });
        driver.run (1.0, 60.0f, [] (double t) { return -38.0 - 2.5 * t; });
        ASSERT_EQ (driver.history.noteState(), LevelHistory::sustained);
        driver.run (0.01, 60.0f, [] (double) { return -36.9; });
        EXPECT_EQ (driver.history.noteState(), LevelHistory::idle);
    }
}

TEST (LevelHistory, AGapOfMoreThanOneAndAHalfSecondsRestarts)
{
    LevelDriver driver;
    driver.run (2.0, 60.0f, [] (double) { return -40.0; });
    ASSERT_EQ (driver.history.noteState(), LevelHistory::sustained);

    // Without a level (no snapshot) the sustained state still reports the current pitch's hum.
    EXPECT_EQ (driver.history.update (std::nullopt, 120.0f, driver.nowMs + 10), 60);
    EXPECT_EQ (driver.history.update (std::nullopt, 0.0f, driver.nowMs + 20), 0);

    driver.nowMs += 1600;
    driver.history.update (0.01, 60.0f, driver.nowMs);
    EXPECT_EQ (driver.history.noteState(), LevelHistory::idle);
    EXPECT_EQ (driver.history.plateau(), -1000.0f);
    EXPECT_EQ (driver.history.humHz, 0);
}
