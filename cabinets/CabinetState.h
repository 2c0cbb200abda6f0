#pragma once

#include <array>
#include <string>

namespace cabir
{
/** How the back of the body is built; `own` keeps the body's own back. */
enum class Back : int
{
    own = -1,
    closed = 0,
    ported = 1,
    open = 2,
    half = 3,
};

/** One peaking band of the cabinet equaliser. */
struct Bell
{
    double hz = 1000.0;
    double db = 0.0;
    double q = 1.0;

    bool operator== (const Bell&) const = default;
};

/** The cabinet equaliser; cut frequencies of 0 Hz leave that cut out. Slopes in dB per octave. */
struct Eq
{
    bool on = false;
    double highPass = 0.0;
    double lowPass = 0.0;
    int highPassSlope = 12;
    int lowPassSlope = 12;
    std::array<Bell, 3> bells { { { 250.0, 0.0, 1.0 }, { 800.0, 0.0, 1.0 }, { 3500.0, 0.0, 1.0 } } };

    bool operator== (const Eq&) const = default;
};

/** One microphone: x and y in cone radii from the first driver's centre, distance in metres,
    angle in degrees. An empty model means the kind's default microphone. */
struct Mic
{
    bool on = false;
    std::string model;
    double x = 0.0;
    double y = 0.0;
    double distance = 0.0;
    double angle = 0.0;

    bool operator== (const Mic&) const = default;
};

/** One cabinet request: which body, back, speaker, cone and room, the horn, two microphones
    and how they are mixed, and the equaliser. A plain value; its members own their strings. */
struct State
{
    std::string box;
    int back = static_cast<int> (Back::own);
    std::string speaker;
    bool wall = false;
    std::string cone;
    std::string room;
    bool horn = true;
    double hornDb = 0.0;
    Mic micA { true, {}, -0.3, 0.0, 0.05, 0.0 };
    Mic micB { false, "u87", 0.4, 0.0, 0.25, 0.0 };
    double blend = 0.5;   // share of microphone b
    bool align = true;
    bool invert = false;
    double shift = 0.0;   // time shift of microphone b, ms
    Eq eq;

    bool operator== (const State&) const = default;
};
} // namespace cabir
