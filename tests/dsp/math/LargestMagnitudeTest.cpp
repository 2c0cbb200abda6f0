/*
 * Compares a search for the largest absolute sample with a plain loop, over four start offsets and
 * each length that fits, with a starting maximum passed in. The data cover signs, NaNs, infinities
 * and negative zeros.
 */
#include "dsp/math/LargestMagnitude.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using meridian::dsp::largestMagnitude;

TEST (LargestMagnitude, FindsWhatTheSampleBySampleMaximumFindsAtEveryLengthAndStart)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN(), infinity = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        std::vector<float> samples;
    };
    const Case cases[] {
        { "signs", { 0.1f, -0.7f, 0.3f, -0.2f, 0.69f, -0.05f, 0.0f, -0.0f, 0.4f, -0.65f, 0.2f, 0.1f, -0.3f, 0.5f, 0.25f, -0.15f, 0.6f, -0.01f, 0.02f, 0.03f } },
        { "NaNs passed over", { nan, -0.95f, -nan, -0.9f, 0.1f, nan, nan, nan, 0.3f, nan, -0.4f, 0.0f, nan, 0.8f, nan, 0.1f, nan, -0.2f, nan, 0.5f } },
        { "infinities", { 0.1f, -infinity, 0.3f, 0.2f, 0.1f, 0.5f, 0.4f, 0.1f, 0.3f, 0.2f, 0.1f, 0.0f, 0.9f, 0.8f, infinity, 0.1f, 0.2f, 0.2f, 0.1f, 0.3f } },
        { "only zeros", std::vector<float> (20, -0.0f) },
    };
    // The offsets move the start by up to 12 bytes, and a length of 0 has to hand back the
    // starting maximum.
    for (const auto& c : cases)
        for (int start = 0; start < 4; ++start)
            for (int n = 0; start + n <= static_cast<int> (c.samples.size()); ++n)
                for (const float from : { 0.0f, 0.35f })
                {
                    float expected = from;
                    // The order of the arguments matters: std::max returns its first one when the
                    // comparison is false, as it is with a NaN, so NaNs are skipped.
                    for (int i = start; i < start + n; ++i)
                        expected = std::max (expected, std::abs (c.samples[static_cast<std::size_t> (i)]));
                    const float found = largestMagnitude (c.samples.data() + start, n, from);
                    // Compares bits so that a result of -0.0 fails where 0.0 is expected, as in
                    // the case of only zeros.
                    EXPECT_EQ (std::bit_cast<std::uint32_t> (found), std::bit_cast<std::uint32_t> (expected))
                        << c.name << ", from " << start << ", " << n << " samples";
                }
}
