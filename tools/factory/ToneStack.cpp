/*
 * Expands three knob positions and seven part values into a third-order transfer function, then
 * reads it either as digital coefficients or as an analog gain. The constructor does the circuit
 * algebra once and stores two polynomials, lowest power of s first. Both digital() and
 * magnitudeAt() only read them, so a new knob position needs a new object.
 */
#include "tools/factory/ToneStack.h"

#include <cmath>
#include <complex>

namespace vesper::factory
{
namespace
{
// Polynomial product by convolution: { 1, -1 } times { 1, 1 } gives { 1, 0, -1 }. Neither input
// may be empty, since the result's size is the sum of both less one.
std::vector<double> times (const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> out (a.size() + b.size() - 1, 0.0);
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < b.size(); ++j)
            out[i + j] += a[i] * b[j];
    return out;
}

/** sum over k of p[k] s^k with s = c (1 - z^-1) / (1 + z^-1), times (1 + z^-1)^order. */
std::vector<double> bilinear (const std::vector<double>& p, double c, std::size_t order)
{
    std::vector<double> out (order + 1, 0.0);
    for (std::size_t k = 0; k < p.size(); ++k)
    {
        // Term k becomes p[k] c^k (1 - z^-1)^k (1 + z^-1)^(order - k), so each term has order + 1
        // coefficients and they add index by index. With order 3 and k = 1 the factors multiply to
        // { 1, 1, -1, -1 }. p may hold at most order + 1 entries, or the sum runs past the end of
        // out.
        std::vector<double> term { p[k] * std::pow (c, static_cast<double> (k)) };
        for (std::size_t i = 0; i < k; ++i)
            term = times (term, { 1.0, -1.0 });
        for (std::size_t i = k; i < order; ++i)
            term = times (term, { 1.0, 1.0 });
        for (std::size_t i = 0; i < term.size(); ++i)
            out[i] += term[i];
    }
    return out;
}
} // namespace

ToneStack::ToneStack (const Parts& p, double l, double m, double t)
{
    const double c1 = p.c1, c2 = p.c2, c3 = p.c3, r1 = p.r1, r2 = p.r2, r3 = p.r3, r4 = p.r4;
    const double b1 = t * c1 * r1 + m * c3 * r3 + l * (c1 * r2 + c2 * r2) + (c1 * r3 + c2 * r3);
    const double b2 = t * (c1 * c2 * r1 * r4 + c1 * c3 * r1 * r4) - m * m * (c1 * c3 * r3 * r3 + c2 * c3 * r3 * r3)
                      + m * (c1 * c3 * r1 * r3 + c1 * c3 * r3 * r3 + c2 * c3 * r3 * r3)
                      + l * (c1 * c2 * r1 * r2 + c1 * c2 * r2 * r4 + c1 * c3 * r2 * r4)
                      + l * m * (c1 * c3 * r2 * r3 + c2 * c3 * r2 * r3) + (c1 * c2 * r1 * r3 + c1 * c2 * r3 * r4 + c1 * c3 * r3 * r4);
    const double ccc = c1 * c2 * c3;
    const double b3 = l * m * ccc * (r1 * r2 * r3 + r2 * r3 * r4) - m * m * ccc * (r1 * r3 * r3 + r3 * r3 * r4)
                      + m * ccc * (r1 * r3 * r3 + r3 * r3 * r4) + t * ccc * r1 * r3 * r4 - t * m * ccc * r1 * r3 * r4
                      + t * l * ccc * r1 * r2 * r4;
    const double a1 = (c1 * r1 + c1 * r3 + c2 * r3 + c2 * r4 + c3 * r4) + m * c3 * r3 + l * (c1 * r2 + c2 * r2);
    const double a2 = m * (c1 * c3 * r1 * r3 - c2 * c3 * r3 * r4 + c1 * c3 * r3 * r3 + c2 * c3 * r3 * r3)
                      + l * m * (c1 * c3 * r2 * r3 + c2 * c3 * r2 * r3) - m * m * (c1 * c3 * r3 * r3 + c2 * c3 * r3 * r3)
                      + l * (c1 * c2 * r2 * r4 + c1 * c2 * r1 * r2 + c1 * c3 * r2 * r4 + c2 * c3 * r2 * r4)
                      + (c1 * c2 * r1 * r4 + c1 * c3 * r1 * r4 + c1 * c2 * r3 * r4 + c1 * c2 * r1 * r3 + c1 * c3 * r3 * r4 + c2 * c3 * r3 * r4);
    const double a3 = l * m * ccc * (r1 * r2 * r3 + r2 * r3 * r4) - m * m * ccc * (r1 * r3 * r3 + r3 * r3 * r4)
                      + m * ccc * (r3 * r3 * r4 + r1 * r3 * r3 - r1 * r3 * r4) + l * ccc * r1 * r2 * r4 + ccc * r1 * r3 * r4;
    // The zero constant term means the network passes no DC, whatever the knobs; the denominator's
    // 1 keeps that gain at 0 / 1.
    numerator = { 0.0, b1, b2, b3 };
    denominator = { 1.0, a1, a2, a3 };
}

std::pair<std::vector<double>, std::vector<double>> ToneStack::digital (double rate) const
{
    // There is no prewarping, so the digital response matches the analog one at low frequencies
    // and is squeezed towards Nyquist. The leading denominator coefficient is 1 + a1 c + a2 c^2 +
    // a3 c^3, not 1, so a filter that expects a leading 1 must divide both lists by it.
    const double c = 2.0 * rate;
    return { bilinear (numerator, c, 3), bilinear (denominator, c, 3) };
}

double ToneStack::magnitudeAt (double hz) const
{
    const std::complex<double> s (0.0, 2.0 * 3.14159265358979323846 * hz);
    std::complex<double> n = 0.0, d = 0.0, power = 1.0;
    for (std::size_t k = 0; k < numerator.size(); ++k, power *= s)
    {
        n += numerator[k] * power;
        d += denominator[k] * power;
    }
    return std::abs (n / d);
}
} // namespace vesper::factory
