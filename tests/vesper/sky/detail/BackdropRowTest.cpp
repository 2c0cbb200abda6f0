/*
 * Checks the row-spreading code against a slow per-pixel reference. For each width from 1 to 45
 * and two vertical blends, random grid rows and a guarded pixel buffer are built, the reference
 * row is computed from them, and then the code under test writes into that same buffer. The two
 * buffers must match byte for byte, guards included.
 */
#include "vesper/sky/detail/BackdropRow.h"
#include "dsp/math/CpuFeatures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
using meridian::vesper::detail::BackdropRow;

/** Grid rows of random values in 0..1, with some at the ends, and a row of pixels with guards. */
struct Rows
{
    explicit Rows (int width, unsigned seed)
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> value (0.0f, 1.0f);
        // The last pixel reads cells x / 2 and x / 2 + 1, four floats a cell: at width 45 that is
        // cells 22 and 23, so 24 cells are needed.
        const size_t floats = (size_t) (width / 2 + 2) * 4;
        for (auto* row : { &upper, &lower })
        {
            row->resize (floats);
            // About one value in eight is exactly 0 or 1, to reach both ends of the byte range.
            for (auto& v : *row)
                v = random() % 8 == 0 ? (float) (random() % 2) : value (random);
        }
        line.assign ((size_t) width * 3 + guard, 0xa5);
    }

    static constexpr size_t guard = 32;
    std::vector<float> upper, lower;
    std::vector<uint8_t> line;
};

/** The row as its description says, one pixel and channel at a time. */
std::vector<uint8_t> expected (const Rows& rows, int width, float down, const float* dither)
{
    // Copied before the row is spread, so the guard bytes stay 0xa5 here and a write past the row
    // shows as a difference.
    std::vector<uint8_t> bytes = rows.line;
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c)
        {
            const auto sample = [&] (int k)
            {
                const float t = rows.upper[(size_t) k * 4 + (size_t) c];
                return (t + (rows.lower[(size_t) k * 4 + (size_t) c] - t) * down) * 255.0f;
            };
            const float a = sample (x / 2), b = sample (x / 2 + 1);
            // Two pixels share a cell pair: the even one leans 3 to 1 to the left cell, the odd
            // one to the right.
            const float mixed = (x & 1) == 0 ? 0.75f * a + 0.25f * b : 0.25f * a + 0.75f * b;
            // The cast truncates, so the dither decides the rounding: 10.5 becomes 10 with 0.03125
            // and 11 with 0.53125.
            bytes[(size_t) x * 3 + (size_t) c] = (uint8_t) (int) std::min (mixed + dither[x & 3], 255.0f);
        }
    return bytes;
}

TEST (BackdropRow, BothFormsWriteTheDescribedPixelsAndNothingPastTheRow)
{
    const bool wideRuns = meridian::dsp::CpuFeatures::hasAvx2Fma();
    const float dither[4] = { 0.03125f, 0.53125f, 0.15625f, 0.65625f };
    for (int width = 1; width <= 45; ++width)
        for (const float down : { 0.25f, 0.75f })
            for (const bool wide : { false, true })
            {
                if (wide && ! wideRuns)
                    continue;
                SCOPED_TRACE (testing::Message() << "width " << width << ", down " << down << (wide ? ", wide" : ", plain"));
                // The seed depends on width and down but not on the form, so both forms get the
                // same input.
                Rows rows (width, (unsigned) width * 7u + (down > 0.5f ? 1u : 0u));
                const auto want = expected (rows, width, down, dither);
                BackdropRow row;
                row.upper = rows.upper.data();
                row.lower = rows.lower.data();
                row.down = down;
                row.dither = dither;
                row.line = rows.line.data();
                row.width = width;
                row.spread (wide);
                ASSERT_EQ (rows.line, want);
            }
    // Skipping comes after the loop, so the plain form has been compared at all widths by then.
    if (! wideRuns)
        GTEST_SKIP() << "this CPU runs no AVX2: only the plain form was checked";
}
} // namespace
