/*
 * Steps the star flight through simulated time and checks where speed, steering and shine settle
 * and how fast they get there. The tests hold a state, advance it in fixed steps of 0.02 s with
 * stepGlFlight or stepCpuFlight, and read either the state or the values uniformsOf makes from it.
 * No clock is involved, so a time is just a number of steps: 45 of them are 0.9 s.
 */
#include "vesper/sky/FlightMaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace meridian::vesper;
using namespace meridian::vesper::flight;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Starts from a default state and holds the inputs still, so after 20 or 30 s the result is the
// settled value.
GlFlight flownFor (float seconds, float travel, float steer, Heard heard = {})
{
    GlFlight state;
    for (float t = 0.0f; t < seconds; t += 0.02f)
        stepGlFlight (state, travel, steer, heard, 0.02f);
    return state;
}

TEST (FlightMaths, ChannelSpeedsFollowTheirTables)
{
    struct Case
    {
        float travel, gl, cpu;
    };
    // The table's points lie at travel 0, 1/3, 2/3 and 1, with straight lines between: 0.5 gives
    // (0.16 + 1.8) / 2 = 0.98. Travel outside 0 to 1 is clamped, and NaN counts as 0.
    const Case cases[] = { { 0.0f, 0.05f, 0.05f }, { 1.0f / 3.0f, 0.16f, 0.16f }, { 2.0f / 3.0f, 1.8f, 0.42f },
                           { 1.0f, 3.0f, 1.6f },   { 0.5f, 0.98f, 0.29f },        { -2.0f, 0.05f, 0.05f },
                           { 7.0f, 3.0f, 1.6f },   { nan, 0.05f, 0.05f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.travel);
        EXPECT_NEAR (speedAt (glSpeeds, c.travel), c.gl, 1e-5f);
        EXPECT_NEAR (speedAt (cpuSpeeds, c.travel), c.cpu, 1e-5f);
    }
}

TEST (FlightMaths, TheGlFlightSettlesAtTheChannelsSpeedAndWarp)
{
    const auto second = flownFor (20.0f, 1.0f / 3.0f, 0.0f);
    EXPECT_NEAR (uniformsOf (second).speed, 0.16f, 1e-4f);
    EXPECT_EQ (uniformsOf (second).warp, 0.0f);
    const auto fourth = flownFor (20.0f, 1.0f, 0.0f);
    EXPECT_NEAR (uniformsOf (fourth).speed, 3.0f, 1e-3f);
    EXPECT_NEAR (uniformsOf (fourth).warp, 1.0f, 1e-6f);

    // Up with tau 0.9 s, down with 0.5 s: one tau covers 1 - 1/e of the way.
    GlFlight rising;
    for (int i = 0; i < 45; ++i)
        stepGlFlight (rising, 1.0f, 0.0f, {}, 0.02f);
    // About 1.915. The tolerance demands true exponential easing: adding dt / tau of the gap at
    // each step would end about 0.012 too high.
    EXPECT_NEAR (rising.speed, 0.05f + (3.0f - 0.05f) * (1.0f - std::exp (-1.0f)), 2e-3f);
    auto falling = fourth;
    for (int i = 0; i < 25; ++i)
        stepGlFlight (falling, 0.0f, 0.0f, {}, 0.02f);
    EXPECT_NEAR (falling.speed, 0.05f + (3.0f - 0.05f) * std::exp (-1.0f), 2e-3f);
}

TEST (FlightMaths, FullSteeringSettlesFocusRollAndSlide)
{
    const auto u = uniformsOf (flownFor (30.0f, 1.0f, 1.0f));
    EXPECT_NEAR (u.focus, 0.75f, 1e-4f);
    EXPECT_NEAR (u.roll, 0.19198623f, 1e-5f);
    EXPECT_NEAR (u.slide, 12.0f, 1e-2f);

    CpuFlight cpu;
    for (int i = 0; i < 1500; ++i)
        stepCpuFlight (cpu, 1.0f, 1.0f, 0.02f);
    EXPECT_NEAR (cpu.slide, 0.22f, 1e-4f);
    EXPECT_NEAR (cpu.speed, 1.6f, 1e-4f);
}

TEST (FlightMaths, AWrappedStarLayerLosesItsDrift)
{
    GlFlight state = flownFor (30.0f, 1.0f, 1.0f);
    bool sawWrap = false;
    // Looks for the first wrap, seen as a phase that falls, within 4 s.
    for (int i = 0; i < 200 && ! sawWrap; ++i)
    {
        const auto before = state.starPhase[0];
        stepGlFlight (state, 1.0f, 1.0f, {}, 0.02f);
        if (state.starPhase[0] < before)
        {
            sawWrap = true;
            // With the slide settled near 12, one step adds about 0.24.
            EXPECT_NEAR (state.starDrift[0], state.slide * 0.02f, 1e-5f); // restarted, then one step
        }
    }
    // Without this the test would pass if no wrap came at all.
    EXPECT_TRUE (sawWrap);
}

TEST (FlightMaths, ShineRisesAtOnceAndFallsByEEvery032Seconds)
{
    GlFlight state;
    // The level is 10^(-12/20), about 0.25, and the second value about 6.3; together they bring
    // the shine to 1 in a single step.
    const Heard loud { std::pow (10.0f, -12.0f / 20.0f), std::pow (10.0f, 0.8f) };
    stepGlFlight (state, 0.0f, 0.0f, loud, 0.02f);
    EXPECT_NEAR (state.shine, 1.0f, 1e-5f);
    const float start = state.shine;
    for (int i = 0; i < 16; ++i)
        stepGlFlight (state, 0.0f, 0.0f, {}, 0.02f);
    EXPECT_NEAR (state.shine, start * std::exp (-1.0f), 1e-4f);
    // Another 8 s is 25 time constants. Pure decay would leave about 1e-11, so an exact 0 means
    // the tail is cut off.
    for (int i = 0; i < 400; ++i)
        stepGlFlight (state, 0.0f, 0.0f, {}, 0.02f);
    EXPECT_EQ (state.shine, 0.0f);
    EXPECT_EQ (state.cloudLoud, 0.0f);

    // A step of 0 hears nothing.
    GlFlight still;
    stepGlFlight (still, 0.0f, 0.0f, loud, 0.0f);
    EXPECT_EQ (still.shine, 0.0f);
}

TEST (FlightMaths, NonFiniteInputsAreTakenAsZero)
{
    EXPECT_EQ (clampStep (std::numeric_limits<double>::quiet_NaN()), 0.0f);
    EXPECT_EQ (clampStep (std::numeric_limits<double>::infinity()), 0.0f);
    EXPECT_EQ (clampStep (-1.0), 0.0f);
    // A long pause counts as one step of 0.05 s, so the flight cannot leap.
    EXPECT_EQ (clampStep (3.0), 0.05f);

    GlFlight state;
    for (const Heard heard : { Heard { nan, nan }, Heard { inf, inf }, Heard { -inf, 1.0f } })
        stepGlFlight (state, nan, inf, heard, 0.02f);
    // Good inputs with a NaN step: no time passes, so the full steering given here must leave
    // steer1 at 0.
    stepGlFlight (state, 1.0f, 1.0f, {}, nan);
    const auto u = uniformsOf (state);
    for (const float value : { u.travel, u.speed, u.warp, u.focus, u.roll, u.slide, u.shine, u.cloudShine, u.drift[0], u.cloudDrift[1] })
        EXPECT_TRUE (std::isfinite (value));
    EXPECT_EQ (state.shine, 0.0f);
    EXPECT_EQ (state.steering.steer1, 0.0f);
}
} // namespace
