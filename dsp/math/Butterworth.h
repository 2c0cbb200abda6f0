#pragma once

#include "dsp/math/DspMath.h"

#include <cmath>

namespace meridian::dsp::dspmath
{
// Pole pairs of an order-N Butterworth filter, for cascades of second-order sections.

/** (2k+1)*pi/(2N): angle of pole pair k (0 <= k < N/2) from the imaginary axis; twice its
    sine is the pair's 1/Q. An odd order adds one real pole. */
[[nodiscard]] inline double butterworthPoleAngle (int k, int order) noexcept
{
    return (2.0 * k + 1.0) * pi / (2.0 * order);
}

/** 1/(2cos(angle)) of pole pair k: the same pairs as above, counted from the other end
    (k = 0 gives the lowest Q). */
[[nodiscard]] inline double butterworthSectionQ (int k, int order) noexcept
{
    return 1.0 / (2.0 * std::cos (butterworthPoleAngle (k, order)));
}

/** 1/(2cos(k*pi/N)) for k = 1 .. (N-1)/2 of an odd order N: the Q of each section beside the
    first-order one. */
[[nodiscard]] inline double butterworthOddSectionQ (int k, int order) noexcept
{
    return 1.0 / (2.0 * std::cos (k * pi / order));
}
} // namespace meridian::dsp::dspmath
