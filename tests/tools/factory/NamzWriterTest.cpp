#include "capture/namz/NamzReader.h"
#include "tools/factory/CaptureWriter.h"
#include "tools/factory/DemoLoops.h"
#include "tools/factory/NamzWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

using namespace vesper::factory;

TEST (NamzWriter, PackedCaptureDecodesToTheSameWeightsAndMetadata)
{
    const auto& voicing = factoryVoicings().back();
    const auto capture = CaptureWriter::capture (voicing, 5, DemoLoops::referencePhrase());
    const auto packed = NamzWriter::pack (capture);

    const auto decoded = namz::decode (packed.getData(), packed.getSize(), 1 << 20);
    ASSERT_TRUE (decoded.valid);
    const auto* weights = decoded.weightsOf (decoded.json);
    ASSERT_NE (weights, nullptr);
    ASSERT_EQ (weights->size(), capture["weights"].size());
    for (std::size_t i = 0; i < weights->size(); ++i)
        ASSERT_EQ ((*weights)[i], capture["weights"][i].get<float>()) << i;
    EXPECT_EQ (decoded.json["config"], capture["config"]);

    const auto meta = namz::readMeta (packed.getData(), packed.getSize());
    EXPECT_EQ (meta.at ("tone_type"), "hi-gain");
    EXPECT_EQ (meta.at ("gear_model"), voicing.name);
    EXPECT_FALSE (meta.at ("loudness").empty());
}

TEST (NamzWriter, HalfWeightsRoundToNearestEvenAndReadBackExactly)
{
    struct Case { float value; std::uint16_t half; };
    const Case cases[] {
        { 0.0f, 0x0000 }, { -0.0f, 0x8000 }, { 1.0f, 0x3c00 }, { -2.0f, 0xc000 }, { 65504.0f, 0x7bff },
        { 65520.0f, 0x7c00 },                    // halfway to the next step past the largest: infinity
        { 65519.0f, 0x7bff },                    // below it: the largest
        { 1.0f + 1.0f / 2048.0f, 0x3c00 },       // a tie rounds to the even neighbour
        { 1.0f + 3.0f / 2048.0f, 0x3c02 },
        { 6.103515625e-05f, 0x0400 },            // the smallest normal
        { 5.9604645e-08f, 0x0001 },              // the smallest subnormal
        { 2.98023224e-08f, 0x0000 },             // half of it: a tie to even, zero
        { 3.0e-08f, 0x0001 },
        { std::numeric_limits<float>::infinity(), 0x7c00 }, { -std::numeric_limits<float>::infinity(), 0xfc00 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (NamzWriter::toHalf (c.value), c.half) << c.value;
    EXPECT_EQ (NamzWriter::toHalf (std::numeric_limits<float>::quiet_NaN()) & 0x7c00, 0x7c00);
    EXPECT_NE (NamzWriter::toHalf (std::numeric_limits<float>::quiet_NaN()) & 0x03ff, 0);

    // Every half value that is not a NaN reads back to itself.
    for (std::uint32_t h = 0; h < 0x10000; ++h)
        if ((h & 0x7c00) != 0x7c00 || (h & 0x03ff) == 0)
        {
            ASSERT_EQ (NamzWriter::toHalf (namz::halfToFloat (static_cast<std::uint16_t> (h))), h) << h;
        }

#if defined(__FLT16_MAX__) && defined(__GNUC__) && ! defined(__clang__)
    // Where the compiler has a half type, the conversion agrees with it across the float range.
    for (std::uint64_t bits = 0; bits < (1ull << 32); bits += 4093)
    {
        float value;
        const auto word = static_cast<std::uint32_t> (bits);
        std::memcpy (&value, &word, sizeof value);
        if (std::isnan (value))
            continue;
        const auto expected = static_cast<_Float16> (value);
        std::uint16_t expectedBits;
        std::memcpy (&expectedBits, &expected, sizeof expectedBits);
        ASSERT_EQ (NamzWriter::toHalf (value), expectedBits) << value;
    }
#endif
}
