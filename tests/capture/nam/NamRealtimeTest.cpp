/*
 * Checks the promises that the audio thread depends on: processing allocates no memory, denormal
 * input behaves as silence, and the vector kernels agree with plain arithmetic. The first tests
 * drive whole models through process or renderMono. The others call a kernel table directly, the
 * baseline one and the AVX2 one where it is available, and compare it with a sum in double, the C
 * library or the reference table. Random data comes from fixed seeds, so a failure repeats.
 * Approximate limits apply between implementations, while exact equality is demanded within one
 * table when the same frames are split differently.
 */
#include "capture/nam/kernels/Kernels.h"
#include "capture/nam/ModelLoader.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/Fixtures.h"
#include "tests/support/NamkitModels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#if defined(__SSE__)
 #include <xmmintrin.h>
#endif

namespace
{
namespace nam = quillmark::nam;
namespace kernels = quillmark::nam::kernels;
using namespace vesper::test;

// The models that the allocation test runs through. A new architecture or a new processing path is
// only covered there once a fixture that uses it is listed.
const char* const fixtureModels[] = { "capture/lstm.nam",          "capture/wavenet.nam",       "capture/slimmable_wavenet.nam",
                                      "capture/linear_fir.nam",    "capture/convnet_bn.nam",    "capture/wavenet_a1_standard.nam",
                                      "capture/A2.nam",            "capture/wavenet_a2_max.nam", "capture/slimmable_container.nam",
                                      "capture/wavenet_condition_dsp.nam" };

TEST (NamRealtime, ProcessAllocatesNothingAtAnyBlockLength)
{
    // Sized for the longest block below, 2048 frames, since process reads and writes that many
    // samples through these pointers.
    std::vector<float> in (2048, 0.25f), out (2048);
    for (const char* path : fixtureModels)
    {
        SCOPED_TRACE (path);
        VESPER_REQUIRE_FIXTURE (file, path);
        auto model = nam::loadCaptureText (readText (file));
        // Prepares for blocks of up to 512 frames. Loading and Reset stay outside the guarded call
        // because they may allocate.
        model->Reset (48000.0, 512);
        // process takes an array with one pointer per channel. These models are mono, so the
        // address of a single pointer serves as that array.
        const float* inPtr = in.data();
        float* outPtr = out.data();
        for (int n : { 512, 17, 1, 64, 2048 }) // 2048: larger than prepared, run in pieces
            EXPECT_NO_ALLOCATION (model->process (&inPtr, &outPtr, n));
    }
}

TEST (NamRealtime, DenormalInputsActAsSilenceAndLeaveTheCallersFloatModeAlone)
{
    VESPER_REQUIRE_FIXTURE (file, "capture/wavenet.nam");
    const auto text = readText (file);
    auto a = nam::loadCaptureText (text);
    auto b = nam::loadCaptureText (text);
    a->Reset (48000.0, 64);
    b->Reset (48000.0, 64);
    // 1.0e-40 is below the smallest normal float, about 1.18e-38, so the whole input is denormal.
    std::vector<float> tiny (4096, 1.0e-40f), zeros (4096, 0.0f);
#if defined(__SSE__)
    // Reads the whole SSE control register, which holds the rounding and flush modes as well as
    // the sticky status bits. A model may change it while it runs but must put it back before
    // returning, or the host's own arithmetic would change.
    const unsigned int before = _mm_getcsr();
#endif
    const auto fromTiny = renderMono (*a, tiny, 64);
#if defined(__SSE__)
    EXPECT_EQ (_mm_getcsr(), before);
#endif
    // Exact equality, so the tiny input may not leave even a trace in the model's history.
    EXPECT_EQ (fromTiny, renderMono (*b, zeros, 64));
}

TEST (NamRealtime, VectorActivationsMatchTheCLibrary)
{
    // avx2() gives null where that table cannot be used, so the test then covers the baseline
    // table alone.
    std::vector<const kernels::Table*> tables { &kernels::baseline() };
    if (kernels::avx2() != nullptr)
        tables.push_back (kernels::avx2());
    std::vector<float> xs;
    // About 43800 points, far more than one vector holds, so the functions are tested over long
    // runs and not only on a few values.
    for (float x = -30.0f; x <= 30.0f; x += 0.00137f)
        xs.push_back (x);
    // Adds points the sweep may step over: both zeros, a tiny value, points just below and at
    // 0.625 and 9, and inputs far outside the swept range.
    for (float x : { 0.0f, -0.0f, 1e-30f, 0.62499f, 0.625f, 8.99f, 9.0f, 100.0f, -100.0f })
        xs.push_back (x);
    for (const auto* table : tables)
    {
        SCOPED_TRACE (table->name);
        // The functions overwrite their argument, so each table gets its own copies and xs stays
        // intact for the comparison.
        auto t = xs, s = xs;
        table->tanhInPlace (t.data(), (int) t.size());
        table->sigmoidInPlace (s.data(), (int) s.size());
        double tanhError = 0.0, sigmoidError = 0.0;
        for (size_t i = 0; i < xs.size(); ++i)
        {
            tanhError = std::max (tanhError, (double) std::abs (t[i] - std::tanh (xs[i])));
            sigmoidError = std::max (sigmoidError, (double) std::abs (s[i] - 1.0f / (1.0f + std::exp (-xs[i]))));
        }
        // Both limits are absolute, not relative: roughly three and two times the float epsilon of
        // 1.19e-7.
        EXPECT_LE (tanhError, 4e-7);
        EXPECT_LE (sigmoidError, 2.5e-7);
    }
}

TEST (NamRealtime, VectorConvolutionMatchesAPlainSum)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    struct Shape
    {
        int rows, cols, taps, dilation, n;
    };
    // The block lengths include multiples of eight as well as 1, 7, 17 and 23, so the frames left
    // over after full vectors are covered. Non-square shapes such as 5 by 7 would expose swapped
    // rows and columns.
    const Shape shapes[] = { { 16, 16, 3, 4, 64 }, { 8, 8, 3, 512, 17 }, { 3, 3, 6, 239, 1 }, { 1, 1, 64, 1, 100 },
                             { 5, 7, 2, 3, 23 }, { 32, 16, 3, 1, 40 }, { 12, 12, 3, 8, 31 }, { 6, 6, 15, 13, 9 },
                             { 3, 3, 15, 13, 70 }, { 1, 1, 16, 1, 33 }, { 16, 8, 1, 1, 64 }, { 8, 16, 1, 1, 7 } };
    std::vector<const kernels::Table*> tables { &kernels::baseline() };
    if (kernels::avx2() != nullptr)
        tables.push_back (kernels::avx2());
    for (const auto& s : shapes)
    {
        // The oldest tap reads this many frames before the current one: three taps at dilation 4
        // need 2 * 4 = 8. The three extra frames in the stride make sure a kernel uses the stride
        // it is given and not one worked out from the length.
        const int lookback = (s.taps - 1) * s.dilation;
        const std::ptrdiff_t xStride = lookback + s.n + 3;
        std::vector<float> w ((size_t) (s.taps * s.rows * s.cols)), x ((size_t) (xStride * s.cols)), y0 ((size_t) (s.rows * s.n));
        for (auto& v : w)
            v = value (random);
        for (auto& v : x)
            v = value (random);
        for (auto& v : y0)
            v = value (random);
        std::vector<float> bias ((size_t) s.rows);
        for (auto& v : bias)
            v = value (random);
        // Starts from the random contents of y0 because convAccumulate adds to its output. The sum
        // is kept in double so that its own rounding stays far below the tolerance.
        std::vector<double> expected (y0.begin(), y0.end());
        // Points at the first current frame of channel 0, with the history lying before it, so
        // negative offsets down to -lookback are valid.
        const float* x0 = x.data() + lookback;
        // Weights are ordered by tap, then row, then column, with the oldest tap first. For three
        // taps at dilation 4, k = 0, 1, 2 read frames t - 8, t - 4 and t.
        for (int r = 0; r < s.rows; ++r)
            for (int t = 0; t < s.n; ++t)
                for (int k = 0; k < s.taps; ++k)
                    for (int c = 0; c < s.cols; ++c)
                        expected[(size_t) (r * s.n + t)] += (double) w[(size_t) ((k * s.rows + r) * s.cols + c)]
                                                            * x0[c * xStride + t - (s.taps - 1 - k) * s.dilation];
        for (const auto* table : tables)
        {
            SCOPED_TRACE (std::string (table->name) + " " + std::to_string (s.rows) + "x" + std::to_string (s.cols) + " n "
                          + std::to_string (s.n));
            auto y = y0;
            table->convAccumulate (w.data(), s.rows, s.cols, s.taps, s.dilation, x0, xStride, y.data(), s.n, s.n);
            for (size_t i = 0; i < y.size(); ++i)
                ASSERT_NEAR (y[i], expected[i], 1e-4);
            // With a bias, replacing and adding.
            for (bool add : { false, true })
            {
                // Restores the starting contents, which the previous call has overwritten.
                y = y0;
                table->convApply (w.data(), bias.data(), s.rows, s.cols, s.taps, s.dilation, x0, xStride, y.data(), s.n, s.n, add);
                // expected includes y0, so it is taken out again when the call replaces the output
                // instead of adding. i / n is the row, which selects the bias: with n = 64, index
                // 130 lies in row 2.
                for (size_t i = 0; i < y.size(); ++i)
                    ASSERT_NEAR (y[i], expected[i] - (add ? 0.0 : y0[i]) + bias[i / (size_t) s.n], 1e-4) << "add " << add;
            }
        }
    }
}
} // namespace

namespace
{
// The one-channel FIR sums its taps in partial sums; vector tiles and the scalar tail must agree
// exactly, or a capture's output would depend on how its input is split into blocks.
TEST (NamRealtime, FirKernelMatchesAPlainSumWhateverTheSplit)
{
    std::mt19937 random (5);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    std::vector<const kernels::Table*> tables { &kernels::baseline() };
    if (kernels::avx2() != nullptr)
        tables.push_back (kernels::avx2());
    for (const int taps : { 1, 3, 6, 64, 67 })
    {
        constexpr int n = 77;
        // The first output frame needs taps - 1 older samples, so the input is that much longer
        // than the 77 frames produced.
        std::vector<float> w ((size_t) taps), x ((size_t) (taps - 1 + n));
        for (auto& v : w)
            v = value (random);
        for (auto& v : x)
            v = value (random);
        const float bias = value (random);
        const float* x0 = x.data() + taps - 1;
        for (const auto* table : tables)
        {
            SCOPED_TRACE (std::string (table->name) + " taps " + std::to_string (taps));
            std::vector<float> whole ((size_t) n), pieces ((size_t) n);
            table->fir (w.data(), taps, x0, whole.data(), bias, n);
            for (int t = 0; t < n; ++t)
            {
                double expected = bias;
                for (int k = 0; k < taps; ++k)
                    expected += (double) w[(size_t) k] * x0[t - (taps - 1 - k)];
                ASSERT_NEAR (whole[(size_t) t], expected, 1e-5) << "t " << t;
            }
            // Piece lengths run 1, 4, 7, 10, 13, 16, 19, 5 and then 8 cut to the 2 frames that
            // remain, which makes 77. The step in t uses the old length before the next one is
            // computed. Frames thus fall at different places in a vector than they did in the
            // single call.
            for (int t = 0, piece = 1; t < n; t += piece, piece = piece % 17 + 3)
            {
                const int count = std::min (piece, n - t);
                table->fir (w.data(), taps, x0 + t, pieces.data() + t, bias, count);
            }
            // Exact on purpose: a tolerance would hide a scalar tail that sums in another order
            // than the vector tiles.
            EXPECT_EQ (pieces, whole);
        }
    }
}

TEST (NamRealtime, FusedPlainLayerMatchesTheScalarPath)
{
    std::mt19937 random (11);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    std::vector<const kernels::Table*> tables { &kernels::baseline() };
    if (kernels::avx2() != nullptr)
        tables.push_back (kernels::avx2());
    for (int channels = 1; channels <= kernels::maxPlainChannels; ++channels)
        for (auto activation : { kernels::PlainActivation::identity, kernels::PlainActivation::tanh, kernels::PlainActivation::relu,
                                 kernels::PlainActivation::leakyRelu })
            for (int n : { 1, 7, 16, 24, 37, 64 })
            for (int taps : { 2, 3 })
            for (int conditionChannels : { 1, 3 })
            {
                const int dilation = 5, lookback = (taps - 1) * dilation;
                // The stride exceeds the frames in use by two, so a kernel that assumes tightly
                // packed rows reads wrong samples.
                const std::ptrdiff_t xStride = lookback + n + 2;
                const auto randoms = [&] (size_t count) {
                    std::vector<float> v (count);
                    for (auto& e : v)
                        e = value (random);
                    return v;
                };
                // Drawn once per combination and then left const, so the reference and the tables
                // under test see the same numbers. skip0 holds random starting contents for the
                // skip output.
                const auto conv = randoms ((size_t) (taps * channels * channels)), bias = randoms ((size_t) channels),
                           mix = randoms ((size_t) (channels * conditionChannels)), residual = randoms ((size_t) (channels * channels)),
                           residualBias = randoms ((size_t) channels), x = randoms ((size_t) (xStride * channels)),
                           condition = randoms ((size_t) (n * conditionChannels)), skip0 = randoms ((size_t) (channels * n));
                // Frames first ... first + count - 1 in one call.
                const auto runFrames = [&] (const kernels::Table& table, std::vector<float>& next, std::vector<float>& skip, int first,
                                            int count) {
                    // The input, condition and both outputs move forward by first, while the
                    // strides stay those of the full block. A call for one frame therefore writes
                    // just its own column in each channel's row.
                    const kernels::PlainLayerArgs args { conv.data(), bias.data(), mix.data(), residual.data(), residualBias.data(),
                                                         channels, taps, dilation, activation, 0.2f, x.data() + lookback + first, xStride,
                                                         condition.data() + first, next.data() + first, n, skip.data() + first, n,
                                                         conditionChannels, n };
                    table.plainLayer (args, count);
                };
                const auto run = [&] (const kernels::Table& table, std::vector<float>& skip) {
                    std::vector<float> next ((size_t) (channels * n));
                    // Sets skip back to the same starting contents for each run; otherwise a table
                    // would continue from what the previous one left there.
                    skip = skip0;
                    runFrames (table, next, skip, 0, n);
                    return next;
                };
                std::vector<float> exactSkip, skip;
                // The reference table provides the expected values, and the baseline table is held
                // against it as well as the AVX2 one.
                const auto exact = run (kernels::reference(), exactSkip);
                for (const auto* table : tables)
                {
                    SCOPED_TRACE (std::string (table->name) + " channels " + std::to_string (channels) + " n " + std::to_string (n)
                                  + " taps " + std::to_string (taps) + " condition " + std::to_string (conditionChannels));
                    const auto next = run (*table, skip);
                    // next and skip both hold channels * n values, so one index serves for the
                    // two.
                    for (size_t i = 0; i < next.size(); ++i)
                    {
                        ASSERT_NEAR (next[i], exact[i], 2e-5);
                        ASSERT_NEAR (skip[i], exactSkip[i], 2e-5);
                    }
                    // A frame's result does not depend on its place in the block: each frame alone gives the same bits.
                    std::vector<float> alone ((size_t) (channels * n)), aloneSkip = skip0;
                    // Repeats the block as n calls of one frame. Here a frame cannot be part of a
                    // wider vector step, so the equality below fails if the path for leftover
                    // frames rounds differently from the path for full vectors.
                    for (int t = 0; t < n; ++t)
                        runFrames (*table, alone, aloneSkip, t, 1);
                    EXPECT_EQ (alone, next);
                    EXPECT_EQ (aloneSkip, skip);
                }
            }
}
} // namespace
