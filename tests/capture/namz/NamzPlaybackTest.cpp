/*
 * Checks that a packed capture behaves like the JSON it was made from. Fixtures are packed, then
 * both forms go through NamStage and their output samples are compared for equality. Other tests
 * pin the error texts for damaged files and the rules for which decoded captures can be built
 * directly from their tensors. In decoded JSON a "weights" entry is an index into the tensor list
 * rather than an array of numbers, and many of the cases turn on that.
 */
#include "capture/namz/DirectBuilder.h"
#include "capture/nam/ModelLoader.h"
#include "capture/stage/CaptureModels.h"
#include "capture/stage/NamStage.h"
#include "tests/support/Fixtures.h"
#include "tests/support/NamStageSignals.h"
#include "tests/support/NamkitModels.h"
#include "tests/support/NamzPacker.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
namespace nam = quillmark::nam;
using nam::NamStage;
using nlohmann::json;
using namespace vesper::test;

// Packed bytes and JSON text both end up in this one type, so play() hands either to the stage in
// the same way and the loader must tell them apart.
std::shared_ptr<const std::vector<std::byte>> shared (const std::vector<std::uint8_t>& data)
{
    return std::make_shared<const std::vector<std::byte>> (asBytes (data));
}

std::shared_ptr<const std::vector<std::byte>> shared (const std::string& text)
{
    return shared (std::vector<std::uint8_t> (text.begin(), text.end()));
}

/** The stage's output for the capture bytes at a host rate, in stereo so both models play. */
std::vector<float> play (const std::shared_ptr<const std::vector<std::byte>>& bytes, double hostRate)
{
    NamStage stage;
    stage.prepare (hostRate, 128, 2);
    auto prepared = NamStage::prepareModel (bytes, hostRate, 128, 0.0f, 2, NamStage::Warm::full);
    // An empty result means that preparing, installing or processing failed. Callers must check
    // for it, or two failed runs would compare as equal.
    if (prepared == nullptr || ! stage.install (std::move (prepared)))
        return {};
    auto left = testTone (hostRate, 4096);
    auto right = testTone (hostRate, 4096, 0.001);
    // Every pass hands over a full 128 samples, so the tone length must be a multiple of that:
    // 4096 gives 32 blocks. The stage works in place, overwriting the tones with its output.
    for (size_t start = 0; start < left.size(); start += 128)
    {
        float* channels[] = { left.data() + start, right.data() + start };
        if (! stage.process (channels, 2, 128, true))
            return {};
    }
    left.insert (left.end(), right.begin(), right.end());
    return left;
}

TEST (NamzPlayback, PackedCapturesPlayExactlyAsTheirJson)
{
    struct Case
    {
        const char* path;
        // Whether directBuildable() should accept the decoded capture. Playback has to match the
        // JSON in both cases, so this pins the route and not the sound.
        bool direct;
    };
    const Case cases[] = {
        { "capture/linear_fir.nam", true },           { "capture/wavenet.nam", true },
        { "capture/A2.nam", true },                   { "capture/slimmable_wavenet.nam", true },
        { "real/nam/wavenet_minimal.nam", true },     { "capture/lstm.nam", false },
        { "capture/convnet_bn.nam", false },          { "capture/wavenet_condition_dsp.nam", false },
        { "capture/slimmable_container.nam", false }, { "capture/wavenet_a2_max.nam", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        VESPER_REQUIRE_FIXTURE (file, c.path);
        const auto text = readText (file);
        const auto capture = nam::parseCaptureText (text);

        NamzPacker packer;
        packer.metadata = R"({"name":"packed"})";
        for (const bool shuffle : { false, true })
        {
            packer.shuffle = shuffle;
            const auto packed = packer.pack (capture);
            const auto decoded = namz::decode (packed.data(), packed.size(), 16777216);
            ASSERT_TRUE (decoded.valid);
            EXPECT_EQ (nam::detail::directBuildable (decoded.json), c.direct);

            for (const double rate : { 48000.0, 44100.0 })
            {
                const auto fromJson = play (shared (text), rate);
                // Without this check, a fixture that fails in both forms would pass the comparison
                // below with two empty vectors.
                ASSERT_FALSE (fromJson.empty());
                EXPECT_EQ (play (shared (packed), rate), fromJson);
            }
        }

        // Half floats lose precision, so the packed file is compared with JSON whose weights were
        // rounded the same way, not with the original text. The packer still has its metadata, and
        // shuffle is still on from the last pass of the loop.
        packer.encoding = 1;
        const auto halfPacked = packer.pack (capture);
        EXPECT_EQ (play (shared (halfPacked), 48000.0), play (shared (NamzPacker::halfRounded (capture).dump()), 48000.0))
            << "half weights play as the JSON of the rounded weights";
    }
}

TEST (NamzPlayback, FaultsCarryTheLoadersTexts)
{
    VESPER_REQUIRE_FIXTURE (file, "capture/wavenet.nam");
    const auto capture = nam::parseCaptureText (readText (file));
    const auto packed = NamzPacker().pack (capture);

    // Turns the outcome of a build into text: the exception's message, or "built" if nothing was
    // thrown. Success and failure can then be checked with the same comparison.
    const auto errorOf = [] (const std::vector<std::uint8_t>& data) -> std::string
    {
        try
        {
            (void) nam::detail::buildCaptureModels (reinterpret_cast<const std::byte*> (data.data()), data.size(), 1);
        }
        catch (const std::exception& e)
        {
            return e.what();
        }
        return "built";
    };
    EXPECT_EQ (errorOf (packed), "built");
    // The cuts fall after the four magic bytes, inside the ten-byte fixed header, halfway through,
    // and one byte short of the end. All of them must give the same message.
    for (std::size_t n : { std::size_t (4), std::size_t (9), packed.size() / 2, packed.size() - 1 })
        EXPECT_EQ (errorOf (std::vector<std::uint8_t> (packed.begin(), packed.begin() + (long) n)), "namz: not a capture") << n;

    NamzPacker packer;
    auto noTensor = capture;
    std::vector<std::vector<float>> tensors;
    // Moves the weights out into tensors, so that write() can then be given JSON whose "weights"
    // entry does not match them.
    NamzPacker::extract (noTensor, tensors);
    noTensor["weights"] = 5; // names no tensor: not a capture
    EXPECT_EQ (errorOf (packer.write (noTensor.dump(), tensors)), "namz: not a capture");

    noTensor["weights"] = "none"; // reads, but the builder finds no weights
    EXPECT_EQ (errorOf (packer.write (noTensor.dump(), tensors)), "Corrupted model file is missing weights.");

    // Here a cut file must give null instead of an exception. The lengths start at the empty file
    // and go up in steps of 7, sampling the cut points rather than trying each one.
    for (std::size_t n = 0; n < packed.size(); n += 7)
        EXPECT_EQ (NamStage::prepareModel (shared (std::vector<std::uint8_t> (packed.begin(), packed.begin() + (long) n)), 48000.0,
                                           64, 0.0f, 1, NamStage::Warm::full),
                   nullptr)
            << n;
}

TEST (NamzPlayback, DirectBuilderRules)
{
    const json wavenet = { { "architecture", "WaveNet" }, { "config", { { "layers", json::array() } } }, { "version", "0.5.4" }, { "weights", 0 } };
    EXPECT_TRUE (nam::detail::directSingle (wavenet));
    auto nested = wavenet;
    // A "weights" key at any depth of the config is enough to rule out the direct route, even
    // though the outer model still qualifies by itself.
    nested["config"]["deep"] = json::array ({ json { { "weights", 1 } } });
    EXPECT_FALSE (nam::detail::directSingle (nested)) << "nested weights go through unpacking";
    EXPECT_FALSE (nam::detail::directSingle (json { { "architecture", "LSTM" }, { "config", json::object() } }));

    json container = { { "architecture", "SlimmableContainer" }, { "config", { { "submodels", json::array() } } } };
    EXPECT_FALSE (nam::detail::directBuildable (container)) << "no submodels";
    // A container qualifies only if it has submodels and each of them can be built directly: one
    // WaveNet passes, and adding an LSTM beside it turns the answer back to false.
    container["config"]["submodels"].push_back ({ { "max_value", 0.5 }, { "model", wavenet } });
    EXPECT_TRUE (nam::detail::directBuildable (container));
    container["config"]["submodels"].push_back (
        { { "max_value", 1.0 }, { "model", { { "architecture", "LSTM" }, { "config", json::object() } } } });
    EXPECT_FALSE (nam::detail::directBuildable (container)) << "second submodel is an LSTM";

    namz::Decoded decoded;
    decoded.tensors = { { 1.0f } };
    decoded.valid = true;
    // With a single tensor, 0 is the only valid index. These are one below, one above, a
    // floating-point zero, which is not accepted as an integer, and null, which stands for leaving
    // the key out.
    for (const json& index : { json (-1), json (1), json (0.0), json() })
    {
        auto node = json { { "architecture", "Linear" }, { "config", { { "receptive_field", 1 }, { "bias", false } } }, { "version", "0.5.4" } };
        if (! index.is_null())
            node["weights"] = index;
        decoded.json = node;
        try
        {
            (void) nam::detail::buildDirect (decoded);
            ADD_FAILURE() << index;
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ (e.what(), "Corrupted model file is missing weights.") << index;
        }
    }

    // A receptive field of 1 without bias needs exactly one weight, which is what the single
    // tensor holds.
    decoded.json = { { "architecture", "Linear" }, { "config", { { "receptive_field", 1 }, { "bias", false } } }, { "version", "0.5.4" }, { "weights", 0 } };
    const auto model = nam::detail::buildDirect (decoded);
    EXPECT_FALSE (model->HasLoudness()) << "no metadata, no loudness";
    // A null level counts as absent, so the model must report no output level instead of zero.
    decoded.json["metadata"] = { { "loudness", -20.0 }, { "input_level_dbu", 12.0 }, { "output_level_dbu", nullptr } };
    const auto levelled = nam::detail::buildDirect (decoded);
    EXPECT_EQ (levelled->GetLoudness(), -20.0);
    EXPECT_EQ (levelled->GetInputLevel(), 12.0);
    EXPECT_FALSE (levelled->HasOutputLevel());
}
} // namespace
