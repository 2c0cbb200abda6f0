#pragma once

#include "bench/detail/ControlTimings.h"

namespace meridian::bench
{
/** Paints of the slider, fader, meter, lamp and lever, and the lever spring's settling time. */
inline void benchSlidersAndMeters (ControlTimings&) {}
} // namespace meridian::bench
