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
const Shape runTimeShapes[] = { { 5, 7 }, { 16, 4 }, { 7, 3 }, { 2, 2 } };

std::vector<const kernels::Table*> vectorTables()
{
    std::vector<const kernels::Table*> tables { &kernels::baseline() };
    if (kernels::avx2() != nullptr)
        tables.push_back (kernels::avx2());
    return tables;
}

std::vector<float> noise (std::size_t count, std::uint32_t seed)
{
    std::vector<float> out (count);
    for (auto& v : out)
    {
        seed = seed * 1664525u + 1013904223u;
        v = (float) (seed >> 8) / 8388608.0f - 1.0f;
    }
    return out;
}

/** A convolution with every term: 5 rows (a tile of four and one left over), dilation 2, bias, an
    addend other than y and a two-input mixer, over a block that ends in a partial vector. */
struct ConvCase
{
    static constexpr int rows = 5, dilation = 2, mixCols = 2, n = 43;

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
        const kernels::ConvArgs args { w.data(), bias.data(), rows, shape.cols, shape.taps, dilation, x.data() + history,
                                       stride, y.data(), n, addend.data(), n, mix.data(), mixCols, mixIn.data(), n };
        table.convFor (shape.cols, shape.taps) (args, n);
        return y;
    }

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
            for (std::size_t i = 0; i < exact.size(); ++i)
                ASSERT_NEAR (fast[i], exact[i], 1e-4f * (1.0f + std::abs (exact[i])))
                    << table->name << " " << s.cols << "x" << s.taps << " at " << i;
        }
    }
}
