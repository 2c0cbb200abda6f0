/*
 * Checks a real-input transform whose spectrum takes as many floats as the signal has samples, and
 * the multiply-accumulate that turns two spectra into a circular convolution. An object does no
 * work until prepare has accepted a size. After that, forward fills spectra, multiplyAccumulate
 * adds products into a third one and inverse returns samples at their first scale, with no
 * division by n left to the caller.
 */
#include "dsp/fft/RealFft.h"

#include "tests/support/AllocationGuard.h"
#include "tests/support/ConvReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using meridian::dsp::AlignedFloats;
using meridian::dsp::RealFft;

TEST (RealFft, AcceptsOnlyPowersOfTwoFrom32To2Pow26)
{
    // 16 and 1 << 27 are the powers of two just outside the limits, so they pin both ends; 48 and
    // 4095 lie inside the range but are not powers of two.
    struct Case { int size; bool accepted; };
    const Case cases[] = { { 32, true }, { 64, true }, { 4096, true }, { 1 << 26, true },
                           { 16, false }, { 48, false }, { 0, false }, { -32, false }, { 1 << 27, false }, { 4095, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size);
        RealFft fft;
        EXPECT_EQ (fft.prepare (c.size), c.accepted);
        EXPECT_EQ (fft.size(), c.accepted ? c.size : 0);
    }
}

TEST (RealFft, SecondPrepareReplacesAndARefusedOneEmpties)
{
    RealFft fft;
    ASSERT_TRUE (fft.prepare (256));
    ASSERT_TRUE (fft.prepare (1024));
    EXPECT_EQ (fft.size(), 1024);
    // 100 is no power of two. The refusal also drops the 1024 setup instead of leaving it usable.
    EXPECT_FALSE (fft.prepare (100));
    EXPECT_EQ (fft.size(), 0);

    // An unprepared object writes nothing.
    std::vector<float> in (64, 1.0f);
    AlignedFloats spectrum (64);
    // The 7 is a marker: a forward transform of the constant input would overwrite it, and a
    // multiply-accumulate of the spectrum with itself would add to it.
    spectrum[3] = 7.0f;
    fft.forward (in.data(), spectrum.data());
    fft.inverse (spectrum.data(), in.data());
    fft.multiplyAccumulate (spectrum.data(), spectrum.data(), spectrum.data());
    EXPECT_EQ (spectrum[3], 7.0f);
    EXPECT_EQ (in[0], 1.0f);
}

TEST (RealFft, InverseOfForwardReturnsTheInput)
{
    for (const int n : { 32, 256, 4096, 65536 })
    {
        SCOPED_TRACE (n);
        RealFft fft;
        ASSERT_TRUE (fft.prepare (n));
        // One float more than n, so that the transform can start at element 1, four bytes past the
        // start of the vector's storage.
        const auto x = vesper::test::convNoise (static_cast<std::size_t> (n) + 1, 7);
        AlignedFloats spectrum (static_cast<std::size_t> (n));
        std::vector<float> back (static_cast<std::size_t> (n) + 1, 0.0f);
        // Unaligned time-domain input and output are allowed.
        EXPECT_NO_ALLOCATION (fft.forward (x.data() + 1, spectrum.data()));
        EXPECT_NO_ALLOCATION (fft.inverse (spectrum.data(), back.data() + 1));
        // Keeps only the largest error, so a bad transform gives one failure per size and not up
        // to 65536.
        double worst = 0.0;
        for (int i = 0; i < n; ++i)
            worst = std::max (worst, static_cast<double> (std::abs (back[static_cast<std::size_t> (i) + 1] - x[static_cast<std::size_t> (i) + 1])));
        EXPECT_LT (worst, 1e-5);
    }
}

// The product of two spectra is the circular convolution of the two signals; this holds the
// packing of the DC and Nyquist terms and both kernels to account.
TEST (RealFft, MultiplyAccumulateIsCircularConvolutionAndAddsUp)
{
    constexpr int n = 64;
    RealFft fft;
    ASSERT_TRUE (fft.prepare (n));
    const auto a = vesper::test::convNoise (n, 1);
    const auto b = vesper::test::convNoise (n, 2);
    // The expected values below count on acc starting at zero, because multiplyAccumulate adds to
    // what is there.
    AlignedFloats sa (n), sb (n), acc (n);
    fft.forward (a.data(), sa.data());
    fft.forward (b.data(), sb.data());
    EXPECT_NO_ALLOCATION (fft.multiplyAccumulate (sa.data(), sb.data(), acc.data()));
    // The same product a second time. A kernel that overwrote acc would end at one times the
    // convolution and miss the factor of two expected below.
    fft.multiplyAccumulate (sa.data(), sb.data(), acc.data());

    std::vector<float> out (n);
    fft.inverse (acc.data(), out.data());
    for (int t = 0; t < n; ++t)
    {
        double expected = 0.0;
        // Adding n before the remainder keeps the index from going negative: t = 0 and k = 1 gives
        // 63, the last sample of b.
        for (int k = 0; k < n; ++k)
            expected += static_cast<double> (a[static_cast<std::size_t> (k)]) * b[static_cast<std::size_t> ((t - k + n) % n)];
        EXPECT_NEAR (out[static_cast<std::size_t> (t)], 2.0 * expected, 1e-4) << t; // twice, unscaled by n
    }
}

TEST (RealFft, ImpulseSpectrumTimesSignalGivesTheSignal)
{
    constexpr int n = 512;
    RealFft fft;
    ASSERT_TRUE (fft.prepare (n));
    std::vector<float> impulse (n, 0.0f);
    // A unit impulse at sample 0 is the identity of circular convolution, so x has to come back
    // without a shift or a change of scale.
    impulse[0] = 1.0f;
    const auto x = vesper::test::convNoise (n, 3);
    AlignedFloats si (n), sx (n), acc (n);
    fft.forward (impulse.data(), si.data());
    fft.forward (x.data(), sx.data());
    fft.multiplyAccumulate (si.data(), sx.data(), acc.data());
    std::vector<float> out (n);
    fft.inverse (acc.data(), out.data());
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR (out[static_cast<std::size_t> (i)], x[static_cast<std::size_t> (i)], 1e-6);
}

TEST (RealFft, Avx2KernelMatchesThePlainOne)
{
    // The AVX2 kernel is called directly below, so the processor has to be asked first; without
    // the instructions the call would crash the test run.
    if (! meridian::dsp::detail::spectrumKernelHasAvx2())
        GTEST_SKIP() << "this processor has no AVX2/FMA";
    constexpr int half = 1024;
    const auto a = vesper::test::convNoise (2 * half, 4);
    const auto b = vesper::test::convNoise (2 * half, 5);
    // Both kernels add to the same nonzero start values, so one that failed to accumulate would
    // show. Each array holds 2048 floats for 1024 complex bins. The results are compared within a
    // tolerance because a fused multiply-add rounds once where separate operations round twice.
    auto plain = vesper::test::convNoise (2 * half, 6);
    auto fast = plain;
    meridian::dsp::detail::multiplyAccumulateSpectraPlain (a.data(), b.data(), plain.data(), half);
    meridian::dsp::detail::multiplyAccumulateSpectraAvx2 (a.data(), b.data(), fast.data(), half);
    for (std::size_t i = 0; i < plain.size(); ++i)
        EXPECT_NEAR (fast[i], plain[i], 1e-5) << i;
}
