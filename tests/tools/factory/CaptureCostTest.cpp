/*
 * Checks the multiply-add count for two stored captures and for cut-off JSON, where a capture
 * without a count has to give nullopt rather than zero.
 */
#include "tests/support/Fixtures.h"
#include "tools/factory/CaptureCost.h"

#include <gtest/gtest.h>

#include <optional>

using vesper::factory::CaptureCost;

TEST (CaptureCost, CountsTheDenseMultiplyAddsOfAWaveNetAndNothingElse)
{
    struct Case
    {
        const char* fixture;
        std::optional<long> macs;
    };
    // A1: 1x16 + 10 x (16x16x3 + 16 + 16x16) + 16x8 | 16x8 + 10 x (8x8x3 + 8 + 8x8) + 8x1.
    const Case cases[] { { "capture/wavenet_a1_standard.nam", 13320 }, { "capture/lstm.nam", std::nullopt } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fixture);
        VESPER_REQUIRE_FIXTURE (file, c.fixture);
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        EXPECT_EQ (CaptureCost::macsPerSample (bytes), c.macs);
    }
    // The text is exactly 16 bytes long, so the block ends at the colon without a terminator:
    // malformed input must give nullopt too.
    EXPECT_EQ (CaptureCost::macsPerSample (juce::MemoryBlock ("{\"architecture\":", 16)), std::nullopt);
}
