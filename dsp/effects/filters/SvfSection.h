/*
 * Implements a two-integrator filter whose one update yields band and low outputs, from which tick
 * mixes the chosen response. The rate must be set by prepare before a setter designs the
 * coefficients, since the corner is relative to it. All channels share coefficients, while each
 * has its own pair of states.
 */
#pragma once

#include <algorithm>
#include <iterator>

namespace meridian::dsp
{
/** A trapezoidal state-variable filter section (Simper's topology-preserving form):
    double coefficients, float states, up to 16 channels. Audio thread for tick. */
struct SvfSection
{
    static constexpr int maxChannels = 16;
    static constexpr double sqrt2 = 1.4142135623730951;

    double sampleRate = 44100.0;
    int channels = 1;
    double a1 = 0.0, a2 = 0.0, a3 = 0.0;
    double m0 = 1.0, m1 = 0.0, m2 = 0.0; // pass-through until designed
    float ic1eq[maxChannels] {};
    float ic2eq[maxChannels] {};

    void prepare (double rate, int numChannels) noexcept
    {
        // Coefficients are kept, so a new rate takes effect only after another setter call.
        sampleRate = rate;
        channels = std::clamp (numChannels, 1, maxChannels);
        clear();
    }

    /** Corner capped at 0.49 * rate; k = 1/Q. */
    void design (double cornerHz, double k) noexcept;
    void setLowpass (double cornerHz, double k = sqrt2) noexcept
    {
        design (cornerHz, k);
        m0 = 0.0, m1 = 0.0, m2 = 1.0;
    }
    void setHighpass (double cornerHz, double k = sqrt2) noexcept
    {
        design (cornerHz, k);
        // High-pass is what remains of the input after k * band and low are removed.
        m0 = 1.0, m1 = -k, m2 = -1.0;
    }
    void setAllpass (double cornerHz, double k = sqrt2) noexcept
    {
        design (cornerHz, k);
        // At the corner band is x / k, so the output there is x - 2x = -x: same level, inverted.
        m0 = 1.0, m1 = -2.0 * k, m2 = 0.0;
    }

    struct Outputs
    {
        double band, low;
    };

    // Advances one channel by one sample, so call it once per sample; channel must be below
    // maxChannels.
    Outputs tickParts (double x, int channel) noexcept
    {
        const double s1 = ic1eq[channel], s2 = ic2eq[channel];
        const double d = x - s2;
        const double band = a1 * s1 + a2 * d;
        const double low = s2 + a2 * s1 + a3 * d;
        ic1eq[channel] = static_cast<float> (2.0 * band - s1);
        ic2eq[channel] = static_cast<float> (2.0 * low - s2);
        return { band, low };
    }

    double tick (double x, int channel = 0) noexcept
    {
        const auto o = tickParts (x, channel);
        return m0 * x + m1 * o.band + m2 * o.low;
    }

    void clear() noexcept
    {
        std::fill (std::begin (ic1eq), std::end (ic1eq), 0.0f);
        std::fill (std::begin (ic2eq), std::end (ic2eq), 0.0f);
    }

    /** Non-finite states zero the pair; magnitudes below 1e-15 become 0. */
    void sanitise() noexcept;
    [[nodiscard]] bool isExactlyZero() const noexcept;
};
} // namespace meridian::dsp
