/*
 * Feeds GridKeys a computed wave and checks that the narrow and the wide form of row() give the
 * same floats bit for bit. For each moment serve() has to succeed with the row maker before any
 * row is read.
 */
#include "dsp/math/CpuFeatures.h"
#include "vesper/sky/GridKeys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

TEST (GridKeys, BothRowFormsBlendTheKeysToTheSameFloats)
{
    if (! meridian::dsp::CpuFeatures::hasAvx2Fma())
        GTEST_SKIP() << "this core has no AVX2: only the narrow form runs here";
    // A picture whose rows move with t, widths around the passes of eight and four.
    const auto make = [] (int row, float t, float* out, size_t floats)
    {
        for (size_t k = 0; k < floats; ++k)
            out[k] = 0.5f + 0.5f * std::sin (0.37f * (float) k + 1.3f * (float) row + 2.1f * t);
    };
    // Covers rows shorter than one pass, exact multiples and leftovers: 37 floats are four passes
    // of eight, one of four and a single one.
    for (size_t floats = 1; floats <= 37; ++floats)
    {
        meridian::vesper::GridKeys keys;
        constexpr int rows = 3;
        keys.reset (rows, floats);
        const meridian::vesper::GridKeys::MakeRow rowMaker = [&] (int row, float t, float* out) { make (row, t, out, floats); };
        for (const float t : { 0.0f, 0.13f, 0.29f, 0.41f })
        {
            ASSERT_TRUE (keys.serve (t, 0.25f, 10.0f, 4, rowMaker)) << "t " << t;
            for (int row = 0; row < rows; ++row)
            {
                std::vector<float> narrow (floats), wide (floats);
                keys.row (row, narrow.data(), false);
                keys.row (row, wide.data(), true);
                // Comparing bytes is stricter than ==, which would let 0 and -0 pass as equal.
                EXPECT_EQ (std::memcmp (narrow.data(), wide.data(), floats * sizeof (float)), 0)
                    << floats << " floats a row, row " << row << ", t " << t;
            }
        }
    }
}
