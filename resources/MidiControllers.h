#pragma once

#include <array>

namespace meridian::midi
{
/** The controller numbers of the console's seven MIDI controls, in the order it polls them:
    turbo, cabinet low cut, cabinet high cut, gain, bass, middle, treble. Undefined controllers
    of the MIDI standard, so no pedal's volume or sustain lands on them. "midi.txt" lists the
    same numbers for the player. */
inline constexpr std::array<int, 7> controllerNumbers { 14, 15, 16, 17, 18, 19, 20 };
} // namespace meridian::midi
