/*
 * Sends a unit impulse through the added sections in turn and cuts the response to a fixed number
 * of taps. The response starts at age 0 while a kernel ends there, so kernel reverses it with tap
 * = taps - 1 - age. removeDc and normalise then adjust the sum of a finished kernel, which has to
 * come after the cut because cutting changes the sum.
 */
#include "tools/factory/ImpulseChain.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numeric>

namespace vesper::factory
{
namespace
{
constexpr double pi = 3.14159265358979323846;

/** Weight of tap i (kernel order) in the faded tail: 0 outside it, rising to 1 at the oldest. */
double tailWeight (std::size_t tap, std::size_t taps)
{
    // At least one tap, so the division below also holds for kernels under eight taps.
    const std::size_t fade = std::max<std::size_t> (1, taps / 8);
    const std::size_t age = taps - 1 - tap; // samples since the impulse
    // Compared as a sum because the unsigned values must not go below zero. With 16 taps the fade
    // is 2: ages up to 13 give 0, age 14 gives x = 0.5 and weight 0.5, age 15 gives 1.
    if (age + fade < taps)
        return 0.0;
    const double x = static_cast<double> (age + fade - taps + 1) / static_cast<double> (fade);
    return 0.5 - 0.5 * std::cos (pi * x);
}
} // namespace

void ImpulseChain::add (std::vector<double> numerator, std::vector<double> denominator)
{
    assert (! denominator.empty() && denominator.front() != 0.0);
    sections.push_back ({ std::move (numerator), std::move (denominator) });
}

void ImpulseChain::add (const std::array<double, 4>& s) { add ({ s[0], s[1] }, { s[2], s[3] }); }

void ImpulseChain::add (const std::array<double, 6>& s) { add ({ s[0], s[1], s[2] }, { s[3], s[4], s[5] }); }

std::vector<double> ImpulseChain::impulse (int length) const
{
    std::vector<double> signal (static_cast<std::size_t> (length), 0.0);
    if (signal.empty())
        return signal;
    signal[0] = 1.0;
    for (const auto& section : sections)
    {
        std::vector<double> out (signal.size(), 0.0);
        const auto& b = section.numerator;
        const auto& a = section.denominator;
        for (std::size_t t = 0; t < signal.size(); ++t)
        {
            double y = 0.0;
            // Both sums stop at sample 0, which means that each section starts at rest.
            for (std::size_t k = 0; k < b.size() && k <= t; ++k)
                y += b[k] * signal[t - k];
            for (std::size_t k = 1; k < a.size() && k <= t; ++k)
                y -= a[k] * out[t - k];
            out[t] = y / a[0];
        }
        signal = std::move (out);
    }
    return signal;
}

std::vector<double> ImpulseChain::kernel (int taps) const
{
    const auto response = impulse (taps);
    const auto count = static_cast<std::size_t> (taps);
    std::vector<double> kernel (count, 0.0);
    for (std::size_t age = 0; age < count && age < response.size(); ++age)
    {
        const std::size_t tap = count - 1 - age;
        kernel[tap] = response[age] * (1.0 - tailWeight (tap, count));
    }
    return kernel;
}

void ImpulseChain::removeDc (std::vector<double>& kernel)
{
    const double sum = std::accumulate (kernel.begin(), kernel.end(), 0.0);
    double weights = 0.0;
    std::vector<double> tail (kernel.size());
    for (std::size_t tap = 0; tap < kernel.size(); ++tap)
    {
        // A raised-cosine bump over the oldest quarter of the kernel.
        const std::size_t age = kernel.size() - 1 - tap;
        const double span = static_cast<double> (kernel.size()) / 4.0;
        // With 64 taps the span is 16, so the bump covers ages 49 to 63 and is highest at 56.
        const double x = (static_cast<double> (age) - 3.0 * span) / span;
        tail[tap] = x > 0.0 && x < 1.0 ? 0.5 - 0.5 * std::cos (2.0 * pi * x) : 0.0;
        weights += tail[tap];
    }
    // A kernel of four taps or fewer has no tap strictly inside the bump and stays unchanged.
    if (weights <= 0.0)
        return;
    for (std::size_t tap = 0; tap < kernel.size(); ++tap)
        kernel[tap] -= sum * tail[tap] / weights;
}

void ImpulseChain::normalise (std::vector<double>& kernel)
{
    const double sum = std::accumulate (kernel.begin(), kernel.end(), 0.0);
    // A kernel that sums to zero cannot be scaled to one and is left alone.
    if (sum != 0.0)
        for (auto& tap : kernel)
            tap /= sum;
}
} // namespace vesper::factory
