#pragma once

#include <cmath>

namespace meridian::dsp::dspmath
{
/** Modified Bessel function of the first kind, order 0, by its power series (at most 63
    terms). Stops once a term falls below `relativeTolerance` of the sum. */
[[nodiscard]] inline double besselI0 (double x, double relativeTolerance = 1e-17) noexcept
{
    const double quarterSquare = x * x / 4.0;
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k <= 63; ++k)
    {
        term *= quarterSquare / (static_cast<double> (k) * static_cast<double> (k));
        sum += term;
        if (term < relativeTolerance * sum)
            break;
    }
    return sum;
}

/** The same series with each term multiplied by x^2/4 before the division by k^2 (rounds
    differently from besselI0 in the last bits; the oversampler's taps were designed with it). */
[[nodiscard]] inline double besselI0ScaleFirst (double x) noexcept
{
    const double quarterSquare = x * x / 4.0;
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k <= 63; ++k)
    {
        term = term * quarterSquare / (static_cast<double> (k) * k);
        sum += term;
        if (term < 1e-17 * sum)
            break;
    }
    return sum;
}

/** Kaiser window at r in [-1, 1] (0 at the centre), I0(beta*sqrt(1-r^2)) / i0Beta, where
    i0Beta = besselI0 (beta, tolerance) is computed once by the caller; 0 for |r| >= 1. */
[[nodiscard]] inline double kaiserWindow (double r, double beta, double i0Beta, double relativeTolerance = 1e-17) noexcept
{
    return std::abs (r) < 1.0 ? besselI0 (beta * std::sqrt (1.0 - r * r), relativeTolerance) / i0Beta : 0.0;
}
} // namespace meridian::dsp::dspmath
