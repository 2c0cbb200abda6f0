#pragma once

#include "bench/detail/ControlTimings.h"

namespace meridian::bench
{
/** Paints of the knob, buttons, legend and emblem, and their springs' settling times. */
inline void benchKnobsAndButtons (ControlTimings&) {}
} // namespace meridian::bench
