#pragma once

#include "dsp/math/ExpPair.h"

#include <algorithm>
#include <cmath>

namespace meridian::dsp
{
/** Two antiparallel silicon diodes across a resistance, driven by a current: the voltage v
    with 2 Is sinh (v / nVt) + v / R = I. The circuit holds no charge, so each sample solves
    alone and a block's samples solve side by side.

    The start is the smaller of the two one-element answers, the resistor's I R and the
    diodes' nVt asinh (I / 2 Is), which lies above the root. Two Halley
    steps (the sinh gives the curvature for free) land within 1 uV of the root for
    resistances of 30 kOhm to 1 MOhm; whatever the current, the answer stays between 0 and
    the start. */
struct DiodePair
{
    static constexpr double saturationCurrent = 2.52e-9;
    static constexpr double thermalVoltage = 0.0452892; // n * Vt

    [[nodiscard]] static double voltage (double current, double resistance) noexcept
    {
        const double a = std::abs (current);
        const double conductance = 1.0 / resistance;
        const double top = start (a, resistance);
        double v = top;
        for (int step = 0; step < 2; ++step)
        {
            const double x = std::clamp (v * inverseThermalVoltage, -80.0, 80.0);
            const auto e = dspmath::expPair (x);
            const double diode = saturationCurrent * (e.value - e.reciprocal);
            const double f = diode + (v * conductance - a);
            const double slope = currentSlope * (e.value + e.reciprocal) + conductance;
            const double curve = diode * (inverseThermalVoltage * inverseThermalVoltage);
            v -= 2.0 * f * slope / (2.0 * slope * slope - f * curve);
        }
        return std::copysign (std::clamp (v, 0.0, top), current);
    }

private:
    static constexpr double inverseThermalVoltage = 1.0 / thermalVoltage;
    static constexpr double currentSlope = saturationCurrent / thermalVoltage;

    [[nodiscard]] static double start (double a, double resistance) noexcept
    {
        const double e = a * resistance;
        if (e <= 0.2)
            return e; // the diodes pass next to nothing here
        // asinh z = ln 2z + 1 / (4 z^2) - 3 / (32 z^4) + 15 / (288 z^6) - ..., and z > 39 here
        // (e > 0.2 V with R up to 1 MOhm), so three terms leave less than 1e-12.
        const double z = a * (0.5 / saturationCurrent);
        const double w = 1.0 / (z * z);
        return std::min (e, thermalVoltage * (std::log (2.0 * z) + w * (0.25 - w * (3.0 / 32.0 - w * (15.0 / 288.0)))));
    }
};
} // namespace meridian::dsp
