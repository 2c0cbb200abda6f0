/*
 * Tests the sinc resampler for its output length, its behaviour on constant input, its refusals
 * and its effect on a frequency response. For the last, Peaking supplies a filter whose magnitude
 * is known in closed form; its sampled impulse response goes through an IrStage, and spectrumDb
 * measures what the stage stored. Both sides are in absolute decibels, so an error in level fails
 * the comparison just as an error in shape does.
 */
#include "dsp/convolution/ResampleSinc.h"

#include "dsp/convolution/IrStage.h"
#include "tests/support/ConvReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

using meridian::dsp::resampleSinc;
using meridian::dsp::SincSpec;

namespace
{
// Impulse response of an RBJ peaking filter (+6 dB at 3 kHz, Q 1) at 44.1 kHz and its exact
// magnitude, the known response the resampled copies are held to.
struct Peaking
{
    double b0, b1, b2, a1, a2;

    Peaking()
    {
        constexpr double rate = 44100.0, hz = 3000.0, q = 1.0, gainDb = 6.0;
        // The divisor is 40, not 20, because the gain at the centre is a squared: 1.4125 squared
        // is about 1.995, which is 6 dB.
        const double a = std::pow (10.0, gainDb / 40.0);
        const double w0 = 2.0 * std::numbers::pi * hz / rate;
        const double alpha = std::sin (w0) / (2.0 * q);
        // Dividing the coefficients by a0 makes the factor of y[n] equal to 1, so the recursion
        // below needs no division.
        const double a0 = 1.0 + alpha / a;
        b0 = (1.0 + alpha * a) / a0;
        b1 = -2.0 * std::cos (w0) / a0;
        b2 = (1.0 - alpha * a) / a0;
        a1 = -2.0 * std::cos (w0) / a0;
        a2 = (1.0 - alpha / a) / a0;
    }

    // The response starts after `lead` zeros: outputs exist only from time 0 on, so the
    // resampler keeps a sample's interpolation kernel whole only from halfWidth samples in.
    std::vector<float> impulseResponse (int length, int lead) const
    {
        std::vector<float> h (static_cast<std::size_t> (length));
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (int n = 0; n < length; ++n)
        {
            const double x = n == lead ? 1.0 : 0.0;
            const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            // The older value of each pair must be overwritten first; otherwise the previous
            // sample would be lost.
            x2 = x1; x1 = x; y2 = y1; y1 = y;
            h[static_cast<std::size_t> (n)] = static_cast<float> (y);
        }
        return h;
    }

    double magnitudeDb (double hz) const
    {
        // z stands for a delay of one sample, so z and z * z belong to the coefficients with index
        // 1 and 2. The rate must match the one in the constructor.
        const std::complex<double> z = std::polar (1.0, -2.0 * std::numbers::pi * hz / 44100.0);
        return 20.0 * std::log10 (std::abs ((b0 + b1 * z + b2 * z * z) / (1.0 + a1 * z + a2 * z * z)));
    }
};

// Sums the transform at a single frequency over the full response. Leading zeros change only the
// phase, so the lead needs no correction here.
double spectrumDb (const std::vector<float>& h, double rate, double hz)
{
    std::complex<double> sum;
    const double w = -2.0 * std::numbers::pi * hz / rate;
    for (std::size_t n = 0; n < h.size(); ++n)
        sum += static_cast<double> (h[n]) * std::polar (1.0, w * static_cast<double> (n));
    return 20.0 * std::log10 (std::abs (sum));
}
} // namespace

TEST (ResampleSinc, OutputLengthFollowsTheRateRatio)
{
    struct Case { int length; double from, to; std::size_t expected; };
    // Lengths are rounded: 1088.4 gives 1088 and 500.5 gives 501. One sample at a twelfth of the
    // rate would round to 0 but still gives one.
    const Case cases[] = { { 1000, 44100, 48000, 1088 }, { 1001, 96000, 48000, 501 }, { 777, 48000, 48000, 777 }, { 1, 96000, 8000, 1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.length);
        const auto x = vesper::test::convNoise (static_cast<std::size_t> (c.length), 3);
        // The two old values must be replaced, not added to; otherwise the size would be two too
        // large.
        std::vector<float> out { 1.0f, 2.0f };
        resampleSinc (out, x.data(), c.length, c.from, c.to, {});
        EXPECT_EQ (out.size(), c.expected);
    }
}

TEST (ResampleSinc, ConstantStaysConstantInsideAndFadesAtTheEnds)
{
    const std::vector<float> ones (4000, 1.0f);
    for (const double to : { 48000.0, 44100.0 * 2.0 + 1.0, 22050.0 })
    {
        SCOPED_TRACE (to);
        std::vector<float> out;
        resampleSinc (out, ones.data(), 4000, 44100.0, to, {});
        ASSERT_FALSE (out.empty());
        // The kernel's reach in output samples grows with the ratio when the rate goes up. The
        // margins are 44 samples for 48000, 81 for 88201 and 40 for 22050.
        const auto margin = static_cast<std::size_t> (std::ceil (40.0 * std::max (1.0, to / 44100.0)));
        for (std::size_t i = margin; i + margin < out.size(); ++i)
            ASSERT_NEAR (out[i], 1.0f, 1e-5f) << i;
        // At both ends part of the kernel lies outside the input, where there is nothing to sum,
        // so a constant falls below 1.
        EXPECT_LT (out.front(), 0.99f);
        EXPECT_LT (out.back(), 0.99f);
    }
}

TEST (ResampleSinc, RefusalsLeaveTheOutputEmpty)
{
    const std::vector<float> x (1000, 0.5f);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { const char* name; const float* input; int length; double from, to; SincSpec spec; };
    // The length row asks for 16777218 samples from an input of 1000, and the last two rows have a
    // kernel setting that is refused, not replaced.
    const Case cases[] = {
        { "null input", nullptr, 1000, 44100, 48000, {} },
        { "no samples", x.data(), 0, 44100, 48000, {} },
        { "zero rate", x.data(), 1000, 0, 48000, {} },
        { "negative rate", x.data(), 1000, 44100, -48000, {} },
        { "NaN rate", x.data(), 1000, nan, 48000, {} },
        { "infinite rate", x.data(), 1000, 44100, inf, {} },
        { "too long an output", x.data(), 1000, 1.0, 16777.217 + 0.001, {} },
        { "half width 4097", x.data(), 1000, 44100, 48000, { 4097, 8.0, 0.95 } },
        { "beta 53.5", x.data(), 1000, 44100, 48000, { 32, 53.5, 0.95 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Starts with five values, so an empty result shows that a refusal clears the vector
        // instead of returning early with old content.
        std::vector<float> out (5, 1.0f);
        resampleSinc (out, c.input, c.length, c.from, c.to, c.spec);
        EXPECT_TRUE (out.empty());
    }

    // Out-of-range kernel settings fall back to their defaults instead.
    std::vector<float> fallback, standard;
    // A NaN as second setting and 7.0 as third are replaced, so the result must equal the one with
    // default settings sample for sample.
    resampleSinc (fallback, x.data(), 1000, 44100, 48000, { 32, nan, 7.0 });
    resampleSinc (standard, x.data(), 1000, 44100, 48000, {});
    EXPECT_EQ (fallback, standard);
}

// Through the stage, as responses arrive: magnitude within 0.1 dB of the original up to
// 18 kHz, level kept by the rate-ratio gain.
TEST (ResampleSinc, KeepsTheMagnitudeResponseUpTo18kHz)
{
    const Peaking peaking;
    // The 64 leading zeros exceed the default half width of 32, so the kernel around the first
    // sounding sample is not cut off at time 0.
    const auto original = peaking.impulseResponse (4096, 64);
    for (const double rate : { 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        meridian::dsp::IrStage stage;
        // 0.2 seconds allow 9600 and 19200 samples, room enough for the 4458 and 8916 that the
        // resampled response needs.
        ASSERT_TRUE (stage.prepare (rate, 1, 64, meridian::dsp::IrStage::maxIrLengthFor (0.2, rate)));
        stage.setImpulse (original.data(), static_cast<int> (original.size()), 44100.0);
        const auto stored = stage.storedResponse();
        ASSERT_EQ (stored.size(), static_cast<std::size_t> (std::round (4096 * rate / 44100.0)));
        const std::vector<float> resampled (stored.begin(), stored.end());

        double worst = 0.0;
        // Steps of 5 percent space the test frequencies evenly on a logarithmic scale; they do not
        // land on 18000 exactly, so that frequency is measured separately below.
        for (double hz = 20.0; hz <= 18000.0; hz *= 1.05)
            worst = std::max (worst, std::abs (spectrumDb (resampled, rate, hz) - peaking.magnitudeDb (hz)));
        worst = std::max (worst, std::abs (spectrumDb (resampled, rate, 18000.0) - peaking.magnitudeDb (18000.0)));
        EXPECT_LT (worst, 0.1);
    }
}
