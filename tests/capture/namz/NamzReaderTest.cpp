/*
 * Tests the namz reader on files made by NamzPacker, either well formed or with a few bytes
 * changed afterwards. Most cases go through both decode(), which yields tensors plus JSON that
 * refers to them by index, and unpack(), which writes the plain JSON text back; damaged input
 * should be refused by both. Refusal shows as a result that is not valid or is empty, not as an
 * exception. Metadata is read separately and can succeed on a file whose remainder is unusable.
 */
#include "capture/namz/NamzReader.h"
#include "capture/namz/NamzSupport.h"
#include "capture/devices/NamzMetadataHook.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/NamzPacker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
using nlohmann::json;
using vesper::test::NamzPacker;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t weightLimit = 16777216;
// Caps the length of the text that unpack() may produce, while weightLimit caps the number of
// weights. It equals four bytes for each allowed weight: 16777216 * 4 = 67108864.
constexpr std::size_t byteLimit = 67108864;

// All four weights are exact as half floats, so every encoding must return the same numbers. Three
// taps and a bias account for the four.
const json smallCapture = json::parse (R"({"version":"0.5.4","architecture":"Linear",
    "config":{"receptive_field":3,"bias":true},"weights":[0.5,-0.25,0.125,1.0],"sample_rate":48000,
    "metadata":{"loudness":-12.5}})");

bool decodes (const Bytes& file, std::size_t maxWeights = weightLimit)
{
    return namz::decode (file.data(), file.size(), maxWeights).valid;
}

bool unpacks (const Bytes& file, std::size_t maxBytes = byteLimit)
{
    return ! namz::unpack (file.data(), file.size(), maxBytes).empty();
}

// Writes little-endian over existing bytes: 0x40000000 becomes 00 00 00 40. The file is not grown,
// so offset + 4 must lie within it.
void putU32At (Bytes& file, std::size_t offset, std::uint32_t v)
{
    for (int b = 0; b < 4; ++b)
        file[offset + (size_t) b] = (std::uint8_t) (v >> (8 * b));
}

TEST (NamzReader, DecodesEveryEncodingToTheSameTensors)
{
    for (const int version : { 1, 2 })
        for (const int encoding : { 0, 1 })
            for (const bool shuffle : { false, true })
            {
                SCOPED_TRACE (testing::Message() << "version " << version << " encoding " << encoding << " shuffle " << shuffle);
                NamzPacker packer;
                packer.version = version;
                packer.encoding = encoding;
                packer.shuffle = shuffle;
                // Only version 2 files carry metadata here; version 1 is packed with an empty
                // text.
                packer.metadata = version == 2 ? R"({"name":"x"})" : "";
                const auto file = packer.pack (smallCapture);
                ASSERT_TRUE (namz::isNamz (file.data(), file.size()));
                const auto decoded = namz::decode (file.data(), file.size(), weightLimit);
                ASSERT_TRUE (decoded.valid);
                ASSERT_EQ (decoded.tensors.size(), 1u);
                EXPECT_EQ (decoded.tensors[0], (std::vector<float> { 0.5f, -0.25f, 0.125f, 1.0f }));
                // The array has been replaced by the index of its tensor. weightsOf() follows that
                // index, and returns null for a node such as the config that has no weights.
                EXPECT_EQ (decoded.json["weights"], 0);
                ASSERT_NE (decoded.weightsOf (decoded.json), nullptr);
                EXPECT_EQ (decoded.weightsOf (decoded.json["config"]), nullptr);

                const auto text = namz::unpack (file.data(), file.size(), byteLimit);
                // The object keys come out in alphabetical order without spaces, whatever the
                // order in the source text, and the weight array is back in place of its index.
                EXPECT_EQ (std::string (reinterpret_cast<const char*> (text.data()), text.size()),
                           R"({"architecture":"Linear","config":{"bias":true,"receptive_field":3},)"
                           R"("metadata":{"loudness":-12.5},"sample_rate":48000,"version":"0.5.4","weights":[0.5,-0.25,0.125,1.0]})");
            }
}

TEST (NamzReader, HalfFloatsWidenExactly)
{
    EXPECT_EQ (namz::halfToFloat (0x3C00), 1.0f);
    EXPECT_EQ (namz::halfToFloat (0xC000), -2.0f);
    // Subnormals have no implicit leading one, so their value is the mantissa times 2^-24: 1 gives
    // 2^-24 and 0x03FF gives 1023 * 2^-24. A widening that only rebiased the exponent would get
    // these wrong.
    EXPECT_EQ (namz::halfToFloat (0x0001), std::ldexp (1.0f, -24)) << "smallest subnormal";
    EXPECT_EQ (namz::halfToFloat (0x03FF), std::ldexp (1023.0f, -24));
    EXPECT_EQ (namz::halfToFloat (0x7BFF), 65504.0f);
    EXPECT_TRUE (std::isinf (namz::halfToFloat (0x7C00)));
    EXPECT_TRUE (std::isnan (namz::halfToFloat (0x7E00)));
    // Negative zero compares equal to zero, so only the sign bit can show that it was kept.
    EXPECT_TRUE (std::signbit (namz::halfToFloat (0x8000)));
}

TEST (NamzReader, EdgeFiles)
{
    // The magic alone is enough for isNamz(), which therefore says nothing about whether the rest
    // can be read.
    const Bytes magicOnly = { 'N', 'A', 'M', 'Z' };
    EXPECT_TRUE (namz::isNamz (magicOnly.data(), 4));
    EXPECT_FALSE (namz::isNamz (nullptr, 4));
    EXPECT_FALSE (decodes (magicOnly));
    EXPECT_FALSE (unpacks (magicOnly));
    EXPECT_TRUE (namz::readMeta (magicOnly.data(), magicOnly.size()).empty());

    NamzPacker v1;
    v1.version = 1;
    const auto first = v1.pack (smallCapture);
    EXPECT_TRUE (decodes (first));
    EXPECT_TRUE (unpacks (first));
    EXPECT_TRUE (namz::readMeta (first.data(), first.size()).empty());

    NamzPacker v2;
    const auto noMeta = v2.pack (smallCapture);
    EXPECT_TRUE (decodes (noMeta));
    EXPECT_TRUE (namz::readMeta (noMeta.data(), noMeta.size()).empty());

    // The file must end exactly where its weight data ends; one spare byte is enough for refusal.
    auto trailing = noMeta;
    trailing.push_back (0);
    EXPECT_FALSE (decodes (trailing));
    EXPECT_FALSE (unpacks (trailing));

    NamzPacker half;
    half.encoding = 1;
    auto infinite = half.write (R"({"weights":0})", { { 1.0f, 2.0f } });
    // Stored low byte first, these two bytes turn the last weight into 0x7C00, which is infinity.
    // Weights that are not finite are refused in both encodings; the NaN below covers 32-bit
    // floats.
    infinite[infinite.size() - 2] = 0x00;
    infinite[infinite.size() - 1] = 0x7C;
    EXPECT_FALSE (decodes (infinite));
    EXPECT_FALSE (unpacks (infinite));

    const auto nanFloat = v2.write (R"({"weights":0})", { { std::nanf ("") } });
    EXPECT_FALSE (decodes (nanFloat));
    EXPECT_FALSE (unpacks (nanFloat));

    // Each pair changes one header byte of a good file. Byte 4 is the version, where only 1 and 2
    // are accepted, so both 0 and 3 must fail.
    for (const auto& [offset, value] : { std::pair { 4, 3 }, std::pair { 4, 0 }, std::pair { 5, 1 }, std::pair { 6, 2 } })
    {
        auto bad = noMeta;
        bad[(size_t) offset] = (std::uint8_t) value;
        EXPECT_FALSE (decodes (bad)) << offset;
        EXPECT_FALSE (unpacks (bad)) << offset;
    }
    auto flags = noMeta;
    // 0xFE sets every bit except the lowest, so the file is still read as unshuffled.
    flags[7] = 0xFE; // bits other than the shuffle are ignored
    EXPECT_TRUE (decodes (flags));
}

TEST (NamzReader, NestingLimit)
{
    NamzPacker packer;
    // A depth of 2 gives "[[]]". There are no tensors, so the depth is the only thing that can
    // cause a refusal.
    const auto nested = [&] (int depth)
    { return packer.write (std::string ((size_t) depth, '[') + std::string ((size_t) depth, ']'), {}); };
    EXPECT_TRUE (decodes (nested (128)));
    EXPECT_FALSE (decodes (nested (129)));
    EXPECT_FALSE (unpacks (nested (129)));
    // Brackets inside a string do not count, and the escaped quote must not end that string early.
    // The next line shows that surplus closing brackets do not upset the count; this check judges
    // depth, not whether the text is valid JSON.
    EXPECT_TRUE (namz::jsonNestingOk (R"(["[[[[\"]]]]"])"));
    EXPECT_TRUE (namz::jsonNestingOk ("]]]]{}"));
}

TEST (NamzReader, WeightReferencesAndLimits)
{
    NamzPacker packer;
    const std::vector<std::vector<float>> ten = { std::vector<float> (10, 0.5f) };
    // The limit applies to the weights after references are followed: one tensor of 10 used twice
    // needs 20. Otherwise a small file could expand into a very large model.
    const auto twice = packer.write (R"({"a":{"weights":0},"b":[{"weights":0}]})", ten);
    EXPECT_TRUE (decodes (twice, 20));
    EXPECT_FALSE (decodes (twice, 19)) << "a tensor referenced twice counts twice";
    EXPECT_FALSE (decodes (packer.write (R"({"weights":0})", ten), 9)) << "more weights stored than allowed";

    for (const char* config : { R"({"weights":1})", R"({"x":[{"weights":-1}]})" })
    {
        const auto file = packer.write (config, ten);
        EXPECT_FALSE (decodes (file)) << config;
        EXPECT_FALSE (unpacks (file)) << config;
    }
    // Only an integer counts as a reference. The text "0" stays as it is, and the array under "w"
    // is not itself a reference, but the search still goes into it and finds the index inside.
    const auto textIndex = packer.write (R"({"weights":"0","w":{"weights":[1,{"weights":0}]}})", ten);
    ASSERT_TRUE (decodes (textIndex));
    const auto text = namz::unpack (textIndex.data(), textIndex.size(), byteLimit);
    EXPECT_NE (std::string (reinterpret_cast<const char*> (text.data()), text.size()).find (R"("weights":"0")"), std::string::npos);

    const auto small = packer.pack (smallCapture);
    const std::size_t textLength = namz::unpack (small.data(), small.size(), byteLimit).size();
    // The limit is inclusive: a text of exactly that length is allowed, and one byte less is not.
    EXPECT_TRUE (unpacks (small, textLength));
    EXPECT_FALSE (unpacks (small, textLength - 1)) << "the text would be longer than allowed";
    // The text itself would be just "{}", but the 2000 stored floats take 8000 bytes against a
    // limit of 10, so the payload is measured as well.
    EXPECT_FALSE (unpacks (packer.write ("{}", { std::vector<float> (2000, 0.0f) }), 10)) << "payload far over the limit";
    EXPECT_FALSE (decodes (packer.write ("{not json}", {})));
    EXPECT_FALSE (decodes (packer.write ("{} // comment", {})));
}

TEST (NamzReader, LengthsPastTheEndAndHugeCountsAreRefusedBeforeAllocating)
{
    NamzPacker packer;
    packer.metadata = R"({"a":1})";
    const auto good = packer.pack (smallCapture);
    // The fixed header takes 10 bytes, ending with the two-byte metadata length. The metadata here
    // has 7 characters, so the four-byte configuration length starts at 17. After the
    // configuration come the tensor count and then the tensor sizes.
    const std::size_t configAt = 10 + packer.metadata.size();
    // Reads only the low two bytes of the length, which is enough while the configuration stays
    // under 65536 bytes.
    const std::size_t configLength = good[configAt] | (good[configAt + 1] << 8);
    const std::size_t countAt = configAt + 4 + configLength;

    struct Case
    {
        const char* name;
        std::size_t offset;
        std::uint32_t value;
    };
    const Case cases[] = {
        { "configuration length past the end", configAt, 0xFFFFFFFFu },
        { "tensor count needing gigabytes", countAt, 0x40000000u },
        { "largest tensor count", countAt, 0xFFFFFFFFu },
        { "tensor size past the weight data", countAt + 4, 0xFFFFFFF0u },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The copy is made before the guarded calls, since copying allocates and would otherwise
        // be counted against the reader.
        auto bad = good;
        putU32At (bad, c.offset, c.value);
        EXPECT_NO_ALLOCATION (EXPECT_FALSE (namz::decode (bad.data(), bad.size(), weightLimit).valid));
        EXPECT_NO_ALLOCATION (EXPECT_TRUE (namz::unpack (bad.data(), bad.size(), byteLimit).empty()));
    }

    auto longMeta = good;
    // Sets the metadata length to 65535, far past the end of this file. Decoding has to skip over
    // the metadata, so it fails too.
    longMeta[8] = 0xFF;
    longMeta[9] = 0xFF;
    EXPECT_FALSE (decodes (longMeta));
    EXPECT_TRUE (namz::readMeta (longMeta.data(), longMeta.size()).empty());
}

TEST (NamzReader, TruncatedAtEveryOffsetIsRefused)
{
    NamzPacker packer;
    packer.metadata = R"({"name":"t"})";
    packer.shuffle = true;
    const auto file = packer.pack (smallCapture);
    for (std::size_t n = 0; n < file.size(); ++n)
    {
        EXPECT_FALSE (namz::decode (file.data(), n, weightLimit).valid) << n;
        EXPECT_TRUE (namz::unpack (file.data(), n, byteLimit).empty()) << n;
        // Metadata becomes readable as soon as its last byte is there, even though decoding still
        // fails. With 12 characters of metadata, that is from n = 22 onwards.
        EXPECT_EQ (namz::readMeta (file.data(), n).empty(), n < 10 + packer.metadata.size()) << n;
    }
    EXPECT_TRUE (decodes (file));
}

TEST (NamzReader, MetadataTexts)
{
    NamzPacker packer;
    packer.metadata = R"({"alias":"Crunch ü","gain":7,"loudness":-12.5,"on":true,"none":null,"list":[1, "a"],"big":18446744073709551615})";
    const auto file = packer.pack (smallCapture);
    const auto meta = namz::readMeta (file.data(), file.size());
    // Every value becomes text: strings lose their quotes, floating-point numbers get six
    // decimals, and lists turn into compact JSON. The last number is 2^64 - 1, which must stay an
    // unsigned integer to keep all its digits.
    const std::map<std::string, std::string> expected = { { "alias", "Crunch ü" }, { "gain", "7" },          { "loudness", "-12.500000" },
                                                          { "on", "true" },        { "none", "null" },       { "list", R"([1,"a"])" },
                                                          { "big", "18446744073709551615" } };
    EXPECT_EQ (meta, expected);

    auto laterVersion = file;
    laterVersion[4] = 3; // metadata still reads; the rest does not
    EXPECT_EQ (namz::readMeta (laterVersion.data(), laterVersion.size()), expected);
    EXPECT_FALSE (decodes (laterVersion));

    // An array, a cut-off object and a bare string: anything other than a complete object gives an
    // empty map.
    for (const char* text : { "[1,2]", "{\"a\":", "\"text\"" })
    {
        packer.metadata = text;
        const auto other = packer.pack (smallCapture);
        EXPECT_TRUE (namz::readMeta (other.data(), other.size()).empty()) << text;
        EXPECT_TRUE (decodes (other)) << "the metadata does not matter to the decoder";
    }
}

TEST (NamzReader, InstalledIntoTheDeviceLibrary)
{
    NamzPacker packer;
    packer.metadata = R"({"gain":7})";
    const auto file = packer.pack (smallCapture);
    // Has to come before the lookup, which goes through the device library instead of calling
    // namz::readMeta() directly.
    namz::installNamzSupport();
    EXPECT_EQ (meridian::device::readNamzMetadata (file.data(), file.size()), (meridian::device::TextMap { { "gain", "7" } }));
}
} // namespace
