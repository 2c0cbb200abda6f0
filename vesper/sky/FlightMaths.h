#pragma once

#include <array>

namespace meridian::vesper
{
/** What the sky hears of the guitar: the loudest level (linear) and brightness since the last ask. */
struct Heard
{
    float level = 0.0f;
    float brightness = 0.0f;
};

/** The flight model both skies share, as pure functions on plain state. Every input that is not
    finite (a time step, a heard value, a lever or steering value) is taken as 0, so the state
    stays finite whatever arrives. */
namespace flight
{
/** Channel speeds at travel 0, 1/3, 2/3 and 1. */
using SpeedTable = std::array<float, 4>;
inline constexpr SpeedTable glSpeeds { 0.05f, 0.16f, 1.8f, 3.0f };
inline constexpr SpeedTable cpuSpeeds { 0.05f, 0.16f, 0.42f, 1.6f };

inline constexpr float largestStep = 0.05f;
inline constexpr float fullRoll = 0.19198623f; // 11 degrees

/** The table's speed at travel (0..1), linear between its four entries. */
float speedAt (const SpeedTable& table, float travel) noexcept;
/** A time step in seconds clamped to 0..0.05; not finite gives 0. */
float clampStep (double seconds) noexcept;
/** x moved toward target by a first-order lag of time constant tau over step v. */
float lag (float x, float target, float v, float tau) noexcept;
/** Lever travel clamped to 0..1, steering to -1..1; either not finite gives 0. */
float cleanTravel (float travel) noexcept;
float cleanSteer (float steer) noexcept;

struct Steering
{
    float steer1 = 0.0f, steer2 = 0.0f, steer3 = 0.0f;
};

/** The speed follows its channel's speed: tau 0.9 s rising, 0.5 s falling. */
float followSpeed (float speed, float target, float v) noexcept;
/** The three steering lag stages (0.15, 0.15, 0.2 s). */
Steering followSteer (Steering steering, float steer, float v) noexcept;
/** 0 up to speed 0.5, 1 from 1.6. */
float warpOf (float speed) noexcept;

/** The heard level as 0 at -50 dB to 1 at -12 dB. */
float loudness (float level) noexcept;
/** The guitar's light: bright (10^0.2 .. 10^0.8) and loud enough notes, 0..1. */
float glint (float brightness, float loud) noexcept;
/** Instant rise to g, then a fall by e every 0.32 s; below 0.0001 it is 0. */
float nextShine (float shine, float g, float v) noexcept;
/** Follows loud with tau 0.04 s rising, 0.5 s falling; below 0.0001 it is 0. */
float nextCloudLoud (float cloudLoud, float loud, float v) noexcept;

/** The GPU sky's whole flight state. */
struct GlFlight
{
    float speed = 0.05f;
    double distance = 0.0;
    Steering steering;
    float slide = 0.0f;
    std::array<float, 4> starDrift {}, starPhase {};
    std::array<float, 2> cloudDrift {}, cloudPhase {};
    float shine = 0.0f, cloudLoud = 0.0f;
};

/** One frame of the GPU flight over step v (already clamped): speed, distance, hearing (only
    when v > 0), steering, slide and the layers' drift. */
void stepGlFlight (GlFlight& state, float travel, float steer, Heard heard, float v) noexcept;

/** The twelve values the sky's fragment shader reads (the windshield's origin and size are
    the caller's). */
struct SkyUniforms
{
    float travel = 0.0f, speed = 0.0f, warp = 0.0f, focus = 0.0f, roll = 0.0f, slide = 0.0f;
    std::array<float, 4> drift {};
    std::array<float, 2> cloudDrift {};
    float shine = 0.0f, cloudShine = 0.0f;
};
SkyUniforms uniformsOf (const GlFlight& state) noexcept;

/** The CPU sky's speed, steering and slide over step v. */
struct CpuFlight
{
    float speed = 0.04f;
    Steering steering;
    float slide = 0.0f;
};
void stepCpuFlight (CpuFlight& state, float travel, float steer, float v) noexcept;
} // namespace flight
} // namespace meridian::vesper
