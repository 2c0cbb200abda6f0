/*
 * Turns filter settings into biquad coefficients, computes a cascade's complex response and runs
 * sample buffers through it. Cuts are built by appending sections to a BiquadList, which
 * evaluation and filtering then treat as a chain of stages. The list holds coefficients only, so
 * no signal state carries over from one filtering call to the next. Cut sections are computed for
 * 48 kHz and keep their cutoff only at that rate.
 */
#include "cabinets/synth/FilterSections.h"

#include "dsp/math/Butterworth.h"
#include "dsp/math/Prewarp.h"

#include <cmath>

namespace cabir::synth
{
Biquad designBiquad (std::string_view type, double hz, double q, double gainDb, double sampleRate)
{
    // The peak filter multiplies by A above and divides by A below, so its centre gain is A
    // squared. For 6 dB, A is about 1.413 and the centre gain about 1.995.
    const double A = std::pow (10.0, gainDb / 40.0);
    const double w0 = meridian::dsp::dspmath::radiansPerSample (hz, sampleRate);
    const double c = std::cos (w0);
    const double alpha = std::sin (w0) / (2.0 * q);
    const double rootA = std::sqrt (A);
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;

    if (type == "hp")
    {
        b0 = (1.0 + c) / 2.0; b1 = -(1.0 + c); b2 = (1.0 + c) / 2.0;
        a0 = 1.0 + alpha; a1 = -2.0 * c; a2 = 1.0 - alpha;
    }
    else if (type == "lp")
    {
        b0 = (1.0 - c) / 2.0; b1 = 1.0 - c; b2 = (1.0 - c) / 2.0;
        a0 = 1.0 + alpha; a1 = -2.0 * c; a2 = 1.0 - alpha;
    }
    else if (type == "peak")
    {
        b0 = 1.0 + alpha * A; b1 = -2.0 * c; b2 = 1.0 - alpha * A;
        a0 = 1.0 + alpha / A; a1 = -2.0 * c; a2 = 1.0 - alpha / A;
    }
    else if (type == "lowshelf")
    {
        b0 = A * ((A + 1.0) - (A - 1.0) * c + 2.0 * rootA * alpha);
        b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * c);
        b2 = A * ((A + 1.0) - (A - 1.0) * c - 2.0 * rootA * alpha);
        a0 = (A + 1.0) + (A - 1.0) * c + 2.0 * rootA * alpha;
        a1 = -2.0 * ((A - 1.0) + (A + 1.0) * c);
        a2 = (A + 1.0) + (A - 1.0) * c - 2.0 * rootA * alpha;
    }
    else if (type == "highshelf")
    {
        b0 = A * ((A + 1.0) + (A - 1.0) * c + 2.0 * rootA * alpha);
        b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c);
        b2 = A * ((A + 1.0) + (A - 1.0) * c - 2.0 * rootA * alpha);
        a0 = (A + 1.0) - (A - 1.0) * c + 2.0 * rootA * alpha;
        a1 = 2.0 * ((A - 1.0) - (A + 1.0) * c);
        a2 = (A + 1.0) - (A - 1.0) * c - 2.0 * rootA * alpha;
    }
    return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
}

namespace
{
    Biquad firstOrder (bool isHighPass, double hz)
    {
        // For positive t the low-pass has a gain of 1 at 0 Hz, while the high-pass has b0 + b1 = 0
        // and blocks it. With t = 1 the low-pass is b0 = b1 = 0.5 and a1 = 0.
        const double t = meridian::dsp::dspmath::prewarp (hz, 48000.0);
        Biquad s;
        s.b0 = isHighPass ? 1.0 / (1.0 + t) : t / (1.0 + t);
        s.b1 = isHighPass ? -1.0 / (1.0 + t) : t / (1.0 + t);
        s.a1 = (t - 1.0) / (t + 1.0);
        return s;
    }
} // namespace

void appendCutSections (BiquadList& list, bool isHighPass, int slope, double hz)
{
    const char* type = isHighPass ? "hp" : "lp";
    if (slope <= 6)
    {
        list.push_back (firstOrder (isHighPass, hz));
        return;
    }
    // Without this return, 7 to 11 would give order 1 and add a first-order section.
    if (slope < 12)
        return;
    const int order = slope / 6;
    const int sections = slope / 12;
    if (order % 2 == 0)
    {
        for (int k = 0; k < sections; ++k)
            list.push_back (designBiquad (type, hz, meridian::dsp::dspmath::butterworthSectionQ (k, order), 0.0, 48000.0));
        return;
    }
    // An odd order has one real pole, which the first-order section takes; the rest go in pairs,
    // so order 5 adds biquads for k = 1 and 2.
    list.push_back (firstOrder (isHighPass, hz));
    for (int k = 1; k <= (order - 1) / 2; ++k)
        list.push_back (designBiquad (type, hz, meridian::dsp::dspmath::butterworthOddSectionQ (k, order), 0.0, 48000.0));
}

std::complex<double> evaluate (const BiquadList& list, double hz, double sampleRate)
{
    // The negative angle makes z1 a one-sample delay; z2 is its square by the double-angle
    // formulas, without further trigonometric calls.
    const double theta = -2.0 * meridian::dsp::dspmath::pi * hz / sampleRate;
    const double cs = std::cos (theta), sn = std::sin (theta);
    const std::complex<double> z1 (cs, sn);
    const std::complex<double> z2 (cs * cs - sn * sn, 2.0 * sn * cs);
    std::complex<double> h (1.0, 0.0);
    for (const auto& s : list)
        h *= (s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 + s.a1 * z1 + s.a2 * z2);
    return h;
}

void filterInPlace (const BiquadList& list, std::vector<double>& samples)
{
    for (const auto& s : list)
    {
        double s1 = 0.0, s2 = 0.0;
        for (auto& x : samples)
        {
            const double in = x;
            const double y = s.b0 * in + s1;
            // s1 needs the s2 of the previous sample, so it is updated before s2.
            s1 = s.b1 * in - s.a1 * y + s2;
            s2 = s.b2 * in - s.a2 * y;
            x = y;
        }
    }
}
} // namespace cabir::synth
