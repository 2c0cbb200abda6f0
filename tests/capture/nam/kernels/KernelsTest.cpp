/*
 * Checks the fast convolution and LSTM kernels against slower or simpler ways of getting the same
 * numbers. Seeded noise fills a case object, whose run() packs pointers and strides into the
 * kernel's argument struct and calls the function that a table supplies. Results are held to the
 * reference table within a tolerance, or compared bit for bit where two paths through one table
 * must agree. Buffers are planar: each row is a run of frames, and a stride leads to the next row.
 * The convolution cases never change after construction, while an LSTM case carries its state from
 * one run to the next.
 */
#include "capture/nam/kernels/Kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

namespace kernels = quillmark::nam::kernels;

namespace
{
struct Shape
{
    int cols, taps;
};

// The layer shapes of the common model sizes, each with a compile-time-sized kernel.
const Shape compiledShapes[] = { { 16, 3 }, { 16, 1 }, { 16, 2 }, { 12, 3 }, { 12, 1 }, { 8, 3 }, { 8, 1 },
                                 { 8, 2 }, { 8, 6 }, { 8, 15 }, { 6, 3 }, { 6, 1 }, { 4, 3 }, { 4, 1 },
                                 { 4, 2 }, { 3, 6 }, { 3, 15 }, { 3, 3 }, { 3, 1 }, { 2, 3 }, { 2, 1 },
                                 { 1, 16 }, { 1, 3 }, { 1, 1 }, { 1, 2 } };
// These must all resolve to the one shared run-time kernel. { 2, 2 } is a near miss: both numbers
// occur in compiledShapes but not as a pair, so a lookup that matched columns and taps separately
// would be caught.
const Shape runTimeShapes[] = { { 5, 7 }, { 16, 4 }, { 7, 3 }, { 2, 2 } };

// The baseline is present on every machine; avx2() may return null, and then the tests cover the
// baseline alone. The pointers refer to tables owned by the kernels library.
std::vector<const kernels::Table*> vectorTables()
{
    std::vector<const kernels::Table*> tables { &kernels::baseline() };
    if (kernels::avx2() != nullptr)
        tables.push_back (kernels::avx2());
    return tables;
}

// Repeatable values in [-1, 1): equal count and seed give equal data, which is what lets
// separately built cases be compared. The seed steps by unsigned arithmetic that wraps at 32 bits.
std::vector<float> noise (std::size_t count, std::uint32_t seed)
{
    std::vector<float> out (count);
    for (auto& v : out)
    {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly. They are divided by 2^23 to give [0, 2) and then
        // shifted down by one. Seed 1 steps to 1015568748, whose upper bits are 3967065, so the
        // first value is about -0.527.
        v = (float) (seed >> 8) / 8388608.0f - 1.0f;
    }
    return out;
}

/** A convolution with every term: 5 rows (a tile of four and one left over), dilation 2, bias, an
    addend other than y and a two-input mixer, over a block that ends in a partial vector. */
struct ConvCase
{
    static constexpr int rows = 5, dilation = 2, mixCols = 2, n = 43;

    // The oldest tap reaches (taps - 1) * dilation frames back, so every input row starts with
    // that much history. For { 16, 3 } that is 4 frames, a stride of 4 + 43 = 47 and 3 * 5 * 16 =
    // 240 weights. Each buffer has its own seed, so swapping two of them changes the result.
    explicit ConvCase (Shape s)
        : shape (s),
          history ((s.taps - 1) * dilation),
          stride (history + n),
          w (noise ((std::size_t) (s.taps * rows * s.cols), 1)),
          bias (noise (rows, 2)),
          x (noise ((std::size_t) (s.cols * stride), 3)),
          addend (noise ((std::size_t) (rows * n), 4)),
          mix (noise ((std::size_t) (rows * mixCols), 5)),
          mixIn (noise ((std::size_t) (mixCols * n), 6))
    {
    }

    std::vector<float> run (const kernels::Table& table) const
    {
        std::vector<float> y ((std::size_t) (rows * n), 0.0f);
        // The input pointer skips the history, so the kernel may read up to history frames before
        // it. Output, addend and mixer input have no history and use n as their stride. The null
        // skip pointer and identity activation leave a plain convolution.
        const kernels::ConvArgs args { w.data(), bias.data(), rows, shape.cols, shape.taps, dilation, x.data() + history,
                                       stride, y.data(), n, addend.data(), n, mix.data(), mixCols, mixIn.data(), n,
                                       nullptr, 0, kernels::PlainActivation::identity, 0.0f };
        table.convFor (shape.cols, shape.taps) (args, n);
        return y;
    }

    // Members are initialised in this order, not in the order of the constructor's list. The sizes
    // must stay ahead of the vectors, because x is sized from stride, and stride from history.
    Shape shape;
    int history, stride;
    std::vector<float> w, bias, x, addend, mix, mixIn;
};
} // namespace

TEST (KernelShapes, EachCommonShapeHasItsOwnCompiledKernel)
{
    for (const auto* table : vectorTables())
    {
        SCOPED_TRACE (table->name);
        const auto runTime = table->convFor (runTimeShapes[0].cols, runTimeShapes[0].taps);
        for (const auto s : runTimeShapes)
            EXPECT_EQ (table->convFor (s.cols, s.taps), runTime) << s.cols << "x" << s.taps;
        // Starting the set with the run-time function makes one insert check two things: a
        // compiled shape that falls back to the run-time kernel fails, and so does one that shares
        // its function with an earlier shape.
        std::set<kernels::ConvFunction> seen { runTime };
        for (const auto s : compiledShapes)
            EXPECT_TRUE (seen.insert (table->convFor (s.cols, s.taps)).second) << s.cols << "x" << s.taps;
    }
}

TEST (KernelShapes, EveryKernelComputesItsOwnShape)
{
    std::vector<Shape> shapes (std::begin (compiledShapes), std::end (compiledShapes));
    shapes.insert (shapes.end(), std::begin (runTimeShapes), std::end (runTimeShapes));
    for (const auto s : shapes)
    {
        const ConvCase c (s);
        const auto exact = c.run (kernels::reference());
        for (const auto* table : vectorTables())
        {
            const auto fast = c.run (*table);
            // The tolerance is absolute near zero and relative for large values, as sums taken in
            // another order round differently. An exact value of 3 allows a difference of 4e-4.
            for (std::size_t i = 0; i < exact.size(); ++i)
                ASSERT_NEAR (fast[i], exact[i], 1e-4f * (1.0f + std::abs (exact[i])))
                    << table->name << " " << s.cols << "x" << s.taps << " at " << i;
        }
    }
}

namespace
{
/** A layer's convolution with its mixer (as a WaveNet layer runs it): bias, two mixer inputs, no addend. */
struct LayerConvCase
{
    static constexpr int dilation = 3, mixCols = 2;

    // The stride is five frames longer than the data needs, so a kernel that assumed history + n
    // would read the wrong row. With 3 taps and 16 frames, history is 6 and the stride 27. The
    // skip buffer starts as noise, which tells adding to it apart from overwriting it.
    LayerConvCase (int numRows, Shape s, int numFrames)
        : rows (numRows), n (numFrames), shape (s), history ((s.taps - 1) * dilation), stride (history + n + 5),
          w (noise ((std::size_t) (s.taps * rows * s.cols), 11)),
          bias (noise ((std::size_t) rows, 12)),
          x (noise ((std::size_t) (s.cols * stride), 13)),
          mix (noise ((std::size_t) (rows * mixCols), 14)),
          mixIn (noise ((std::size_t) (mixCols * n), 15)),
          skip (noise ((std::size_t) (rows * n), 16))
    {
    }

    /** y, and skip when activated. */
    std::vector<float> run (const kernels::Table& table, float* skipOut, kernels::PlainActivation activation) const
    {
        std::vector<float> y ((std::size_t) (rows * n), 0.0f);
        // Passing a null skipOut with the identity activation yields the bare convolution that the
        // activated pass is measured against. The last value is the leaky slope and must match the
        // 0.03f in the test's own activation loop.
        const kernels::ConvArgs args { w.data(), bias.data(), rows, shape.cols, shape.taps, dilation, x.data() + history,
                                       stride, y.data(), n, nullptr, 0, mix.data(), mixCols, mixIn.data(), n,
                                       skipOut, n, activation, 0.03f };
        table.convFor (shape.cols, shape.taps) (args, n);
        return y;
    }

    // Declaration order matters here too: history reads shape, stride reads history and n, and the
    // vectors read them all.
    int rows, n;
    Shape shape;
    int history, stride;
    std::vector<float> w, bias, x, mix, mixIn, skip;
};
} // namespace

// The activated pass must give the very numbers of the convolution followed by the separate
// activation and skip sum it replaces (a capture's output must not change with the fusing), for every
// split of the rows and frames into tiles.
TEST (KernelShapes, ActivatedPassEqualsConvolutionThenActivation)
{
    using kernels::PlainActivation;
    const Shape shapes[] = { { 16, 3 }, { 8, 6 }, { 8, 3 }, { 3, 15 }, { 5, 7 } };
    for (const auto* table : vectorTables())
        for (const auto s : shapes)
            for (const int rows : { 16, 8, 6, 3 })
                for (const int n : { 16, 32, 43, 64, 9, 1 })
                    for (const auto activation : { PlainActivation::tanh, PlainActivation::relu, PlainActivation::leakyRelu })
                    {
                        SCOPED_TRACE (std::string (table->name) + " " + std::to_string (rows) + " rows, " + std::to_string (s.cols) + "x"
                                      + std::to_string (s.taps) + ", n " + std::to_string (n) + ", activation "
                                      + std::to_string ((int) activation));
                        const LayerConvCase c (rows, s, n);
                        // The expected values start from the same table rather than the reference,
                        // since the comparison below is exact and another table may round
                        // differently.
                        auto expected = c.run (*table, nullptr, PlainActivation::identity);
                        auto expectedSkip = c.skip;
                        if (activation == PlainActivation::tanh)
                            table->tanhAccumulate (expected.data(), expectedSkip.data(), rows * n);
                        else
                            for (std::size_t i = 0; i < expected.size(); ++i)
                            {
                                const float v = expected[i];
                                // For v = -2 this gives 0 with relu and -0.06 with leakyRelu. The
                                // skip sum takes the activated value, so this line must come
                                // before the addition.
                                expected[i] = v > 0.0f ? v : (activation == PlainActivation::relu ? 0.0f : 0.03f * v);
                                expectedSkip[i] += expected[i];
                            }
                        // A fresh copy, because the activated pass adds into it. The run below has
                        // to finish before skip is compared.
                        auto skip = c.skip;
                        EXPECT_EQ (c.run (*table, skip.data(), activation), expected);
                        EXPECT_EQ (skip, expectedSkip);
                    }
}

// A frame's sum must not depend on where in the block it falls (a capture's output must not change
// with the block size): every frame of a block, through every tile form, against the same frame
// computed alone. Single rows, as a head's long filter has, and a layer's eight, with and without a
// mixer; block lengths of every count of vectors modulo three.
TEST (KernelShapes, AFramesSumDoesNotDependOnItsPlaceInTheBlock)
{
    const Shape shapes[] = { { 1, 1024 }, { 1, 16 }, { 1, 3 }, { 3, 15 }, { 8, 3 } };
    for (const auto* table : vectorTables())
        for (const auto s : shapes)
            for (const int rows : { 1, 8 })
                for (const bool mixer : { false, true })
                    for (const int n : { 16, 32, 64, 107, 128 })
                    {
                        SCOPED_TRACE (std::string (table->name) + " " + std::to_string (rows) + " rows, " + std::to_string (s.cols)
                                      + "x" + std::to_string (s.taps) + ", n " + std::to_string (n) + (mixer ? ", mixer" : ""));
                        const LayerConvCase c (rows, s, n);
                        // Arguments for a block starting at frame t: input and mixer input move on
                        // by t while every stride stays the same. The caller shifts y itself. A
                        // null mixer with zero columns switches the mixer off, whatever the mixer
                        // input pointer holds.
                        const auto args = [&] (float* y, int t) {
                            return kernels::ConvArgs { c.w.data(), c.bias.data(), rows, s.cols, s.taps, LayerConvCase::dilation,
                                                       c.x.data() + c.history + t, c.stride, y, n, nullptr, 0,
                                                       mixer ? c.mix.data() : nullptr, mixer ? LayerConvCase::mixCols : 0,
                                                       c.mixIn.data() + t, n, nullptr, 0, kernels::PlainActivation::identity, 0.0f };
                        };
                        std::vector<float> block ((std::size_t) (rows * n)), alone ((std::size_t) (rows * n));
                        table->convFor (s.cols, s.taps) (args (block.data(), 0), n);
                        // Each call computes one frame and writes it where the block would have:
                        // with n = 16 and t = 3, row 2 lands at 2 * 16 + 3 = 35. Both buffers then
                        // have the same layout and can be compared whole.
                        for (int t = 0; t < n; ++t)
                            table->convFor (s.cols, s.taps) (args (alone.data() + t, t), 1);
                        EXPECT_EQ (block, alone);
                    }
}

namespace
{
/** An LSTM layer's weights in the kernel's layout (gates of paddedHidden rows, padding zero) and its state. */
struct LstmCase
{
    // Rows are padded to a multiple of 8, so 3 becomes 8 and 9 becomes 16. There is one weight
    // column per input and per hidden value, each holding four gates of padded rows. With 1 input
    // and 3 hidden, that makes 4 * 4 * 8 = 128 weights.
    LstmCase (int numInputs, int numHidden)
        : inputs (numInputs), hidden (numHidden), padded ((numHidden + 7) / 8 * 8),
          weights ((std::size_t) ((inputs + hidden) * 4 * padded), 0.0f), bias ((std::size_t) (4 * padded), 0.0f),
          hiddenState ((std::size_t) padded, 0.0f), cellState ((std::size_t) padded, 0.0f), gates ((std::size_t) (4 * padded))
    {
        // This draws more than is used, as padding rows take no value, so next cannot run past the
        // end. The fill order is fixed, which gives two cases of equal size identical weights and
        // starting state.
        const auto values = noise (weights.size() + bias.size() + 2 * (std::size_t) hidden, 21);
        std::size_t next = 0;
        for (int c = 0; c < inputs + hidden; ++c)
            for (int g = 0; g < 4; ++g)
                for (int r = 0; r < hidden; ++r)
                    weights[(std::size_t) (c * 4 * padded + g * padded + r)] = values[next++];
        for (int g = 0; g < 4; ++g)
            for (int r = 0; r < hidden; ++r)
                bias[(std::size_t) (g * padded + r)] = values[next++];
        for (int r = 0; r < hidden; ++r)
        {
            hiddenState[(std::size_t) r] = 0.5f * values[next++];
            cellState[(std::size_t) r] = 2.0f * values[next++];
        }
    }

    // Not const: the kernel advances hiddenState and cellState through these pointers, so a second
    // call continues from the first. Use a new LstmCase to start again.
    void run (const kernels::Table& table, const float* x, std::ptrdiff_t xStride, float* out, int n)
    {
        const kernels::LstmLayerArgs args { weights.data(), bias.data(), inputs, hidden, padded, hiddenState.data(), cellState.data(),
                                            gates.data(), x, xStride, out, n };
        table.lstmLayer (args, n);
    }

    int inputs, hidden, padded;
    std::vector<float> weights, bias, hiddenState, cellState, gates;
};
} // namespace

// Hidden sizes held in registers (up to 16) and in the scratch row; the state carries over from one
// block to the next, and a layer may write its output over its input.
TEST (LstmKernel, MatchesTheScalarCellAtEveryHiddenSize)
{
    constexpr int n = 37;
    for (const int hidden : { 1, 3, 8, 9, 16, 20 })
        for (const int inputs : { 1, 2, hidden })
        {
            const auto x = noise ((std::size_t) (inputs * n), 31);
            LstmCase exactCase (inputs, hidden);
            std::vector<float> exact ((std::size_t) (hidden * n));
            // Both blocks write to the same buffer, leaving the second block's output for the
            // comparison. It depends on the state left by the first block, so a state carried over
            // wrongly shows up here.
            for (int block = 0; block < 2; ++block)
                exactCase.run (kernels::reference(), x.data(), n, exact.data(), n);
            for (const auto* table : vectorTables())
            {
                SCOPED_TRACE (std::string (table->name) + " hidden " + std::to_string (hidden) + " inputs " + std::to_string (inputs));
                LstmCase fastCase (inputs, hidden);
                std::vector<float> fast ((std::size_t) (hidden * n));
                for (int block = 0; block < 2; ++block)
                    fastCase.run (*table, x.data(), n, fast.data(), n);
                for (std::size_t i = 0; i < fast.size(); ++i)
                    ASSERT_NEAR (fast[i], exact[i], 2e-6) << "at " << i;
                for (int r = 0; r < hidden; ++r)
                    ASSERT_NEAR (fastCase.cellState[(std::size_t) r], exactCase.cellState[(std::size_t) r], 2e-5);
                // Padding rows must stay exactly zero, not merely small. For 3 hidden values these
                // are rows 3 to 7; for 8 and 16 there are none and the loop is empty.
                for (int r = hidden; r < fastCase.padded; ++r)
                    ASSERT_EQ (fastCase.hiddenState[(std::size_t) r], 0.0f) << "padding row " << r;
                // Only with equal row counts do input and output have the same size, so only then
                // can one buffer serve for both.
                if (inputs == hidden)
                {
                    LstmCase inPlaceCase (inputs, hidden);
                    for (int block = 0; block < 2; ++block)
                    {
                        // The run overwrites its input, so each block needs a new copy of x.
                        auto buffer = x;
                        inPlaceCase.run (*table, buffer.data(), n, buffer.data(), n);
                        // fast holds the second block's output, so the first block has nothing to
                        // be compared with.
                        if (block == 1)
                        {
                            EXPECT_EQ (buffer, fast);
                        }
                    }
                }
            }
        }
}
