/*
 * Checks an in-place complex transform against results known in closed form and against a direct
 * sum in double precision. With false as the third argument it uses the negative exponent; with
 * true it goes back without dividing by the length. Two of the tests take their input from
 * convNoise, so they are not limited to signals with simple spectra.
 */
#include "dsp/fft/ComplexFft.h"

#include "tests/support/AllocationGuard.h"
#include "tests/support/ConvReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

using meridian::dsp::complexFft;
using Bins = std::vector<std::complex<float>>;

TEST (ComplexFft, SizesBelowTwoLeaveTheDataAlone)
{
    Bins one { { 3.0f, -2.0f } };
    complexFft (one.data(), 1, false);
    complexFft (one.data(), 0, true);
    EXPECT_EQ (one[0], std::complex<float> (3.0f, -2.0f));
}

TEST (ComplexFft, ImpulseAndConstantTransformToEachOther)
{
    constexpr int n = 256;
    Bins impulse (n);
    impulse[0] = 1.0f;
    EXPECT_NO_ALLOCATION (complexFft (impulse.data(), n, false));
    for (const auto& v : impulse)
        EXPECT_NEAR (std::abs (v - std::complex<float> (1.0f, 0.0f)), 0.0, 1e-6);

    // All 256 ones add up in bin 0, while the other bins sum a full set of evenly spaced phasors
    // and cancel.
    Bins constant (n, { 1.0f, 0.0f });
    complexFft (constant.data(), n, false);
    EXPECT_NEAR (constant[0].real(), n, 1e-3);
    for (int k = 1; k < n; ++k)
        EXPECT_LT (std::abs (constant[static_cast<std::size_t> (k)]), 1e-4) << k;
}

TEST (ComplexFft, MatchesTheDefiningSumAndRoundTripsTimesN)
{
    constexpr int n = 64;
    const auto re = vesper::test::convNoise (n, 11);
    const auto im = vesper::test::convNoise (n, 12);
    Bins data (n);
    for (int i = 0; i < n; ++i)
        data[static_cast<std::size_t> (i)] = { re[static_cast<std::size_t> (i)], im[static_cast<std::size_t> (i)] };
    const Bins original = data;

    complexFft (data.data(), n, false);
    for (int k = 0; k < n; ++k)
    {
        // Summed in double so that the reference's own rounding stays well below the 1e-4
        // tolerance.
        std::complex<double> sum;
        for (int j = 0; j < n; ++j)
            sum += std::complex<double> (original[static_cast<std::size_t> (j)]) * std::polar (1.0, -2.0 * std::numbers::pi * j * k / n);
        EXPECT_NEAR (std::abs (std::complex<double> (data[static_cast<std::size_t> (k)]) - sum), 0.0, 1e-4) << k;
    }

    // Works on the spectrum still held in data, so each value comes back 64 times too large and is
    // divided by n before the comparison.
    complexFft (data.data(), n, true);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR (std::abs (data[static_cast<std::size_t> (i)] / static_cast<float> (n) - original[static_cast<std::size_t> (i)]), 0.0, 1e-5);
}

TEST (ComplexFft, RealInputGivesAConjugateSymmetricSpectrum)
{
    constexpr int n = 8192;
    const auto re = vesper::test::convNoise (n, 13);
    Bins data (re.begin(), re.end());
    complexFft (data.data(), n, false);
    // Bins 0 and n / 2 are their own mirror images, so a real input leaves them no imaginary part.
    // The loop pairs up the rest, for example bin 8191 with bin 1.
    EXPECT_NEAR (data[0].imag(), 0.0, 1e-3);
    EXPECT_NEAR (data[n / 2].imag(), 0.0, 1e-3);
    for (int k = 1; k < n / 2; ++k)
        EXPECT_LT (std::abs (data[static_cast<std::size_t> (n - k)] - std::conj (data[static_cast<std::size_t> (k)])), 2e-3) << k;
}
