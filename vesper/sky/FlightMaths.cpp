/*
 * Advances the flight of both skies one time step at a time and turns the GPU state into shader
 * values. Lever travel picks a target speed, the speed lags after it, and steering passes through
 * three chained lags that feed the sideways slide. The GPU step also adds up distance, hearing and
 * layer drift, which uniformsOf then reads without changing them.
 */
#include "vesper/sky/FlightMaths.h"

#include <algorithm>
#include <cmath>

namespace meridian::vesper::flight
{
namespace
{
constexpr float quiet = 0.0001f;

float finiteOrZero (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }

float frac (double x) noexcept { return (float) (x - std::floor (x)); }
} // namespace

float speedAt (const SpeedTable& table, float travel) noexcept
{
    const float t = 3.0f * cleanTravel (travel);
    // The cap at 2 keeps i + 1 inside the table: travel 1 gives t = 3, i = 2 and fraction 1, which
    // is the last entry. Travel 0.5 gives i = 1 and fraction 0.5, so glSpeeds yields 0.16 + 1.64 *
    // 0.5 = 0.98.
    const int i = std::clamp ((int) t, 0, 2);
    const float fraction = t - (float) i;
    return table[(size_t) i] + (table[(size_t) i + 1] - table[(size_t) i]) * fraction;
}

float clampStep (double seconds) noexcept
{
    // Tested first because std::clamp would let a NaN through.
    if (! std::isfinite (seconds))
        return 0.0f;
    return (float) std::clamp (seconds, 0.0, (double) largestStep);
}

float lag (float x, float target, float v, float tau) noexcept
{
    // The exponential form cannot overshoot for v of zero or more: v = 0 leaves x as it is, and v
    // = tau covers about 63% of the gap.
    return x + (1.0f - std::exp (-v / tau)) * (target - x);
}

float cleanTravel (float travel) noexcept { return std::clamp (finiteOrZero (travel), 0.0f, 1.0f); }

float cleanSteer (float steer) noexcept { return std::clamp (finiteOrZero (steer), -1.0f, 1.0f); }

float followSpeed (float speed, float target, float v) noexcept
{
    return lag (speed, target, v, speed < target ? 0.9f : 0.5f);
}

Steering followSteer (Steering steering, float steer, float v) noexcept
{
    // Each stage follows the value just computed for the stage before it, so the order of these
    // three lines matters.
    steering.steer1 = lag (steering.steer1, cleanSteer (steer), v, 0.15f);
    steering.steer2 = lag (steering.steer2, steering.steer1, v, 0.15f);
    steering.steer3 = lag (steering.steer3, steering.steer2, v, 0.2f);
    return steering;
}

float warpOf (float speed) noexcept { return std::clamp ((speed - 0.5f) / 1.1f, 0.0f, 1.0f); }

float loudness (float level) noexcept
{
    const float l = std::abs (finiteOrZero (level));
    // The floor of 1e-6 keeps log10 off zero. A level of 0.1 is -20 dB and gives 30 / 38, about
    // 0.79.
    return std::clamp ((20.0f * std::log10 (std::max (l, 1e-6f)) + 50.0f) / 38.0f, 0.0f, 1.0f);
}

float glint (float brightness, float loud) noexcept
{
    const float b = finiteOrZero (brightness);
    // Both factors must be above zero for any light. The second opens from loudness 0.05 to 0.2,
    // so a loudness of 0.125 halves the result.
    return std::clamp ((10.0f * std::log10 (std::max (b, 1e-6f)) - 2.0f) / 6.0f, 0.0f, 1.0f)
           * std::clamp ((finiteOrZero (loud) - 0.05f) / 0.15f, 0.0f, 1.0f);
}

float nextShine (float shine, float g, float v) noexcept
{
    const float next = std::max (g, shine * std::exp (-v / 0.32f));
    return next < quiet ? 0.0f : next;
}

float nextCloudLoud (float cloudLoud, float loud, float v) noexcept
{
    const float next = lag (cloudLoud, loud, v, cloudLoud < loud ? 0.04f : 0.5f);
    return next < quiet ? 0.0f : next;
}

void stepGlFlight (GlFlight& state, float travel, float steer, Heard heard, float v) noexcept
{
    v = clampStep (v);
    state.speed = followSpeed (state.speed, speedAt (glSpeeds, travel), v);
    state.distance += state.speed * v;

    // A zero step must not hear anything, since nextShine jumps straight up to a new glint however
    // short the step is.
    if (v > 0.0f)
    {
        const float loud = loudness (heard.level);
        state.shine = nextShine (state.shine, glint (heard.brightness, loud), v);
        state.cloudLoud = nextCloudLoud (state.cloudLoud, loud, v);
    }

    state.steering = followSteer (state.steering, steer, v);
    state.slide = (3.0f * state.speed + 3.0f) * state.steering.steer2;

    // Wrapping at 1000 causes no jump in the phases, because 0.45 * 1000 and 0.12 * 1000 are whole
    // numbers of cycles.
    const double t = std::fmod (state.distance, 1000.0);
    for (size_t k = 0; k < state.starDrift.size(); ++k)
    {
        const float phase = frac (0.45 * t + (double) k / 4.0);
        // Distance only grows, so a smaller phase means the layer began a new cycle, and its drift
        // starts again from 0. The offsets of k / 4 make the four layers restart at different
        // moments.
        if (state.starPhase[k] > phase)
            state.starDrift[k] = 0.0f;
        state.starDrift[k] += state.slide * v;
        state.starPhase[k] = phase;
    }
    for (size_t k = 0; k < state.cloudDrift.size(); ++k)
    {
        const float phase = frac (0.12 * t + (double) k / 2.0);
        if (state.cloudPhase[k] > phase)
            state.cloudDrift[k] = 0.0f;
        state.cloudDrift[k] += 0.08f * state.slide * v;
        state.cloudPhase[k] = phase;
    }
}

SkyUniforms uniformsOf (const GlFlight& state) noexcept
{
    SkyUniforms u;
    // This is the distance flown, wrapped in double before narrowing so that a long flight keeps
    // its fine steps; it is not the lever's travel.
    u.travel = (float) std::fmod (state.distance, 1000.0);
    u.speed = state.speed;
    u.warp = warpOf (state.speed);
    u.focus = 0.75f * state.steering.steer2;
    // Roll reads the third lag stage while focus and slide read the second, so the roll trails
    // them.
    u.roll = fullRoll * state.steering.steer3;
    u.slide = state.slide;
    u.drift = state.starDrift;
    u.cloudDrift = state.cloudDrift;
    u.shine = 0.8f * state.shine + 0.2f * state.cloudLoud;
    u.cloudShine = 0.6f * state.shine + 0.25f * state.cloudLoud;
    return u;
}

void stepCpuFlight (CpuFlight& state, float travel, float steer, float v) noexcept
{
    v = clampStep (v);
    state.speed = followSpeed (state.speed, speedAt (cpuSpeeds, travel), v);
    state.steering = followSteer (state.steering, steer, v);
    state.slide = (0.1f * state.speed + 0.06f) * state.steering.steer2;
}
} // namespace meridian::vesper::flight
