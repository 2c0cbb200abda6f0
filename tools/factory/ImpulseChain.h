#pragma once

#include <array>
#include <vector>

namespace vesper::factory
{
/** A cascade of recursive sections (polynomials in z^-1) whose impulse response becomes a
    convolution kernel: the designer's filters are drawn as analog or cookbook sections and
    then cut to the taps a layer has. */
class ImpulseChain
{
public:
    /** y = (b0 + b1 z^-1 + ...) / (a0 + a1 z^-1 + ...) x; a0 must not be zero. */
    void add (std::vector<double> numerator, std::vector<double> denominator);

    /** A first-order section as JUCE lays it out: b0, b1, a0, a1. */
    void add (const std::array<double, 4>& section);

    /** A biquad as JUCE lays it out: b0, b1, b2, a0, a1, a2. */
    void add (const std::array<double, 6>& section);

    /** The cascade's first `length` samples of impulse response. */
    [[nodiscard]] std::vector<double> impulse (int length) const;

    /** The first `taps` samples of the impulse response, the last eighth faded out by a half
        cosine so the cut adds no ripple, in kernel order (last tap on the newest sample). */
    [[nodiscard]] std::vector<double> kernel (int taps) const;

    /** Makes a kernel's taps sum to zero (no DC through it) by taking the sum off its faded
        tail, where the response is slow. */
    static void removeDc (std::vector<double>& kernel);

    /** Makes a kernel's taps sum to one. */
    static void normalise (std::vector<double>& kernel);

private:
    struct Section
    {
        std::vector<double> numerator;
        std::vector<double> denominator;
    };

    std::vector<Section> sections;
};
} // namespace vesper::factory
