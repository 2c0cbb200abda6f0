/*
 * Checks how captures become playable models: which documents are refused and with what text,
 * which metadata survives, and how the loaded models behave once reset and rendered. Cases start
 * from a fixture, often edit its JSON in memory, and enter through loadCaptureText for file text
 * or get_dsp for a parsed document. loadError folds the second route into a string, so that a
 * refusal can be matched by its wording. Playback checks call Reset before rendering and often
 * compare two models on the same input bit for bit. Several expected numbers belong to particular
 * fixtures and have to change along with them.
 */
#include "capture/nam/ContainerModel.h"
#include "capture/nam/ModelLoader.h"
#include "capture/nam/models/SlimmableWaveNet.h"
#include "tests/support/Fixtures.h"
#include "tests/support/NamkitModels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
namespace nam = quillmark::nam;
using json = nlohmann::json;
using namespace vesper::test;

// Gives the text of the exception that get_dsp throws, or an empty string when the capture loads.
// Tests therefore compare with "" to mean accepted. Only exceptions derived from std::exception
// are turned into text; another type would escape into the test.
std::string loadError (const json& capture)
{
    try
    {
        (void) nam::get_dsp (capture);
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return {};
}

// An absent fixture gives a null document instead of an error, so callers test is_null() before
// they edit it. Text that is not JSON still throws out of json::parse.
json fixtureJson (const char* relative)
{
    const auto file = fixture (relative);
    return file == juce::File() ? json() : json::parse (readText (file));
}

// A slow sine with a period of about 483 samples plus a fast one of about 20, with a peak of at
// most 0.5. It depends on nothing but the index, so two calls with the same length give identical
// input and renders can be compared exactly.
std::vector<float> testSignal (size_t n)
{
    std::vector<float> s (n);
    for (size_t i = 0; i < n; ++i)
        s[i] = 0.4f * (float) std::sin (0.013 * (double) i) + 0.1f * (float) std::sin (0.31 * (double) i);
    return s;
}

enum class Outcome
{
    refused,
    loadsWithoutLevels,
    // Accepts either result: the loader may throw, but if it does return a model, that model must
    // report no loudness and render finite samples.
    refusedOrLoadsWithoutLevels
};

TEST (NamLoader, BrokenFilesGetTheirExpectedOutcome)
{
    struct Case
    {
        const char* file;
        Outcome outcome;
    };
    const Case cases[] = {
        { "nam_bad_metadata_types.nam", Outcome::refusedOrLoadsWithoutLevels },
        { "nam_container_nested_64.nam", Outcome::refused },
        { "nam_deep_nested_document.nam", Outcome::refused },
        { "nam_deep_nested_metadata.nam", Outcome::refused },
        { "nam_deep_unclosed.nam", Outcome::refused },
        { "nam_empty_file.nam", Outcome::refused },
        { "nam_empty_object.nam", Outcome::refused },
        { "nam_fractional_channels.nam", Outcome::refused },
        { "nam_future_version.nam", Outcome::refused },
        { "nam_huge_channels.nam", Outcome::refused },
        { "nam_huge_dilation.nam", Outcome::refused },
        { "nam_inf_weights.nam", Outcome::refused },
        { "nam_kernel_zero.nam", Outcome::refused },
        { "nam_lstm_huge.nam", Outcome::refused },
        { "nam_metadata_array.nam", Outcome::loadsWithoutLevels },
        { "nam_nan_weight.nam", Outcome::refused },
        { "nam_negative_channels.nam", Outcome::refused },
        { "nam_negative_rate.nam", Outcome::refused },
        { "nam_no_config.nam", Outcome::refused },
        { "nam_no_layers.nam", Outcome::refused },
        { "nam_no_weights.nam", Outcome::refused },
        { "nam_not_json.nam", Outcome::refused },
        { "nam_null_weight.nam", Outcome::refused },
        { "nam_overflow_weight.nam", Outcome::refused },
        { "nam_string_weight.nam", Outcome::refused },
        { "nam_truncated.nam", Outcome::refused },
        { "nam_unknown_activation.nam", Outcome::refused },
        { "nam_unknown_architecture.nam", Outcome::refused },
        { "nam_version_number.nam", Outcome::refused },
        { "nam_weights_empty.nam", Outcome::refused },
        { "nam_weights_one_extra.nam", Outcome::refused },
        { "nam_weights_one_short.nam", Outcome::refused },
        { "nam_zero_rate.nam", Outcome::refused },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        VESPER_REQUIRE_FIXTURE (file, juce::String ("broken/") + c.file);
        // Both start empty and the try block fills at most one of them: a throw leaves model null,
        // and a successful load leaves error empty.
        std::unique_ptr<nam::DSP> model;
        std::string error;
        try
        {
            model = nam::loadCaptureText (readText (file));
        }
        catch (const std::exception& e)
        {
            error = e.what();
        }
        if (c.outcome == Outcome::refused)
        {
            EXPECT_EQ (model, nullptr);
            // A loader that returned null without throwing would pass the check above but fail
            // here, because a refusal has to carry a text.
            EXPECT_FALSE (error.empty());
            // The same through an outside parse (no nesting limit there) and the parsed-JSON loader.
            const auto parsed = json::parse (readText (file), nullptr, false);
            // With exceptions switched off, parse returns a discarded value for text that is not
            // valid JSON. Such a file has no document to give to get_dsp, so the second check
            // applies only to files that are well formed but wrong in content.
            if (! parsed.is_discarded())
            {
                EXPECT_NE (loadError (parsed), "");
            }
        }
        if (c.outcome == Outcome::loadsWithoutLevels)
        {
            ASSERT_NE (model, nullptr) << error;
        }
        // Reached for both outcomes that permit loading. The render of 2048 samples in 32 blocks
        // of 64 shows that a model accepted from an odd file also plays without producing NaN or
        // infinity.
        if (model != nullptr)
        {
            EXPECT_FALSE (model->HasLoudness());
            model->Reset (48000.0, 64);
            const auto out = renderMono (*model, testSignal (2048), 64);
            for (float v : out)
                ASSERT_TRUE (std::isfinite (v));
        }
    }
}

TEST (NamLoader, FaultsAreRefusedWithATextNamingThem)
{
    const json base = fixtureJson ("capture/wavenet.nam");
    // Only the WaveNet fixture is essential here. The other three may be null, and the loop below
    // then passes over their cases.
    if (base.is_null())
        GTEST_SKIP() << "fixture capture/wavenet.nam is absent";
    const json lstm = fixtureJson ("capture/lstm.nam");
    const json convNet = fixtureJson ("capture/convnet_bn.nam");
    const json linear = fixtureJson ("capture/linear_fir.nam");

    struct Case
    {
        const char* name;
        // Points at one of the documents loaded above, so many rows can share it. The loop edits a
        // copy, which keeps one row's change from reaching the next.
        const json* start;
        std::function<void (json&)> change;
        // A fragment of the error text, not the whole of it, so the loader's wording can grow
        // around it as long as the fragment stays.
        const char* expectedText;
    };
    // In these edits a braced list whose items are all pairs starting with a string becomes a JSON
    // object, and another list becomes an array: { { "active", true } } is an object, { 3, 3 } an
    // array. The rows with one weight more or fewer hold the rule that the weight count must match
    // the configuration exactly. The version 0.99999999999.0 has a middle part far above
    // 2147483647, and must be reported as out of range instead of wrapping.
    const Case cases[] = {
        { "version 0.4.9", &base, [] (json& j) { j["version"] = "0.4.9"; }, "unsupported version 0.4.9" },
        { "version 0.8.0", &base, [] (json& j) { j["version"] = "0.8.0"; }, "unsupported version" },
        { "version 1.0.0", &base, [] (json& j) { j["version"] = "1.0.0"; }, "unsupported version" },
        { "version 0.5", &base, [] (json& j) { j["version"] = "0.5"; }, "unsupported version" },
        { "version too long", &base, [] (json& j) { j["version"] = "0.99999999999.0"; }, "out of range" },
        { "no version", &base, [] (json& j) { j.erase ("version"); }, "version" },
        { "unknown architecture", &base, [] (json& j) { j["architecture"] = "Transformer"; },
          "No config parser registered for architecture: Transformer" },
        { "no weights", &base, [] (json& j) { j.erase ("weights"); }, "Corrupted model file is missing weights." },
        { "no config", &base, [] (json& j) { j.erase ("config"); }, "config" },
        { "FiLM null", &base, [] (json& j) { j["config"]["layers"][0]["conv_pre_film"] = nullptr; }, "conv_pre_film" },
        { "FiLM true", &base, [] (json& j) { j["config"]["layers"][0]["conv_post_film"] = true; }, "conv_post_film" },
        { "layer1x1 without groups", &base, [] (json& j) { j["config"]["layers"][0]["layer1x1"] = { { "active", true } }; },
          "groups" },
        { "head1x1 without out_channels", &base,
          [] (json& j) { j["config"]["layers"][0]["head1x1"] = { { "active", false }, { "groups", 1 } }; }, "out_channels" },
        { "bad gating text", &base, [] (json& j) { j["config"]["layers"][0]["gating_mode"] = "half"; }, "Invalid gating_mode: half" },
        { "activation null", &base, [] (json& j) { j["config"]["layers"][0]["activation"] = nullptr; },
          "Invalid activation config: expected string or object" },
        { "unknown activation", &base, [] (json& j) { j["config"]["layers"][0]["activation"] = "Swish9"; },
          "Unknown activation type: Swish9" },
        { "no head_scale", &base, [] (json& j) { j["config"].erase ("head_scale"); }, "head_scale" },
        { "sample_rate null", &base, [] (json& j) { j["sample_rate"] = nullptr; }, "sample_rate" },
        { "loudness text", &base, [] (json& j) { j["metadata"]["loudness"] = "loud"; }, "loudness" },
        { "channels mismatch between arrays", &base, [] (json& j) { j["config"]["layers"][1]["channels"] = 3; }, "head_size" },
        { "kernel_size and kernel_sizes", &base, [] (json& j) { j["config"]["layers"][0]["kernel_sizes"] = { 3, 3 }; },
          "only one of kernel_size" },
        { "PReLU slopes per channel", &base,
          [] (json& j) { j["config"]["layers"][0]["activation"] = { { "type", "PReLU" }, { "negative_slopes", { 0.1, 0.2 } } }; },
          "slopes" },
        { "WaveNet one weight more", &base, [] (json& j) { j["weights"].push_back (0.5); }, "Weight mismatch" },
        { "WaveNet one weight fewer", &base, [] (json& j) { j["weights"].erase (j["weights"].size() - 1); }, "weights" },
        { "LSTM one weight more", &lstm, [] (json& j) { j["weights"].push_back (0.5); }, "weight" },
        { "LSTM one weight fewer", &lstm, [] (json& j) { j["weights"].erase (j["weights"].size() - 1); }, "weight" },
        { "LSTM input size", &lstm, [] (json& j) { j["config"]["input_size"] = 2; }, "input_size" },
        { "ConvNet one weight more", &convNet, [] (json& j) { j["weights"].push_back (0.5); }, "weight" },
        { "ConvNet one weight fewer", &convNet, [] (json& j) { j["weights"].erase (j["weights"].size() - 1); }, "weight" },
        { "Linear one weight more", &linear, [] (json& j) { j["weights"].push_back (0.5); }, "Params vector" },
        { "Linear one weight fewer", &linear, [] (json& j) { j["weights"].erase (j["weights"].size() - 1); }, "Params vector" },
        { "Linear implementation", &linear, [] (json& j) { j["config"]["implementation"] = "magic"; },
          "Unsupported Linear implementation: magic" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Needed before the change runs: operator[] on a null document would quietly create the
        // missing keys, and the case would then test an invented capture.
        if (c.start->is_null())
            continue;
        json capture = *c.start;
        c.change (capture);
        const auto error = loadError (capture);
        // An accepted capture gives an empty text, in which the fragment cannot be found, so this
        // one check covers both a missing refusal and a wrong message.
        EXPECT_NE (error.find (c.expectedText), std::string::npos) << "error text: '" << error << "'";
    }
}

// Each submodel alone is allowed, but together they would need gigabytes of history.
TEST (NamLoader, CapturesNeedingAbsurdHistoryAreRefusedBeforeAllocating)
{
    json waveNet = fixtureJson ("capture/wavenet.nam");
    if (waveNet.is_null())
        GTEST_SKIP() << "fixture capture/wavenet.nam is absent";
    // 1 << 19 is 524288. A kernel of three taps at that dilation looks back 2 * 524288 = 1048576
    // samples for each channel. The lists keep their lengths of two and one, because another layer
    // count would need another number of weights and be refused for that instead.
    waveNet["config"]["layers"][0]["dilations"] = { 1 << 19, 1 << 19 };
    waveNet["config"]["layers"][1]["dilations"] = { 1 << 19 };
    // Shows that the submodel is acceptable by itself, so the refusal below can only come from
    // putting twelve together.
    EXPECT_EQ (loadError (waveNet), "");

    json container = { { "version", "0.7.0" }, { "architecture", "SlimmableContainer" }, { "weights", json::array() } };
    json submodels = json::array();
    // The limits run from 1/12 up to exactly 12/12 = 1.0 in rising order. A container with
    // unsorted limits is refused for that reason, which would hide the history check.
    for (int i = 1; i <= 12; ++i)
        submodels.push_back ({ { "max_value", i / 12.0 }, { "model", waveNet } });
    container["config"] = { { "submodels", submodels } };
    EXPECT_NE (loadError (container).find ("MB of history"), std::string::npos) << loadError (container);
}

TEST (NamLoader, AcceptsEveryVersionFromZeroFiveToZeroSeven)
{
    json capture = fixtureJson ("capture/lstm.nam");
    if (capture.is_null())
        GTEST_SKIP() << "fixture capture/lstm.nam is absent";
    // Takes in the lowest accepted version and a high patch number. Together with the refusals of
    // 0.4.9 and 0.8.0 above, this pins both ends of the range. Only the version text changes, so a
    // failure cannot come from the weights.
    for (const char* version : { "0.5.0", "0.6.99", "0.7.0", "0.7.1" })
    {
        capture["version"] = version;
        EXPECT_EQ (loadError (capture), "") << version;
    }
}

TEST (NamLoader, RealCapturesLoadAndPlay)
{
    VESPER_REQUIRE_FIXTURE (folder, "real/nam");
    VESPER_REQUIRE_FIXTURE (inputFile, "capture/input.f32");
    auto input = readFloats (inputFile);
    // One second at 48 kHz. A longer recording is cut, and a shorter one is padded with zeros.
    input.resize (48000);
    const auto files = folder.findChildFiles (juce::File::findFiles, false, "*.nam");
    // Without this count an empty folder would pass, since the loop would have nothing to check.
    EXPECT_EQ (files.size(), 6);
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        std::unique_ptr<nam::DSP> model;
        ASSERT_NO_THROW (model = nam::loadCaptureText (readText (file)));
        EXPECT_EQ (model->NumInputChannels(), 1);
        EXPECT_EQ (model->NumOutputChannels(), 1);
        model->Reset (48000.0, 64);
        const auto output = renderMono (*model, input, 64);
        // Silence is finite too, so the energy is summed to prove that the model lets some signal
        // through.
        double energy = 0.0;
        for (float v : output)
        {
            ASSERT_TRUE (std::isfinite (v));
            energy += (double) v * v;
        }
        EXPECT_GT (energy, 0.0);
        if (file.getFileName() == "jcm.nam")
        {
            // -1 is what a model reports when its capture states no sample rate.
            EXPECT_EQ (model->GetExpectedSampleRate(), -1.0);
        }
        if (file.getFileName().startsWith ("linear_1") || file.getFileName().startsWith ("wavenet_minimal"))
        {
            // The comparison is sample by sample, so these captures must add neither gain nor
            // delay: a shift by a single sample would exceed the limit on this input.
            EXPECT_LE (difference (output, input).maximum, 1e-6) << "identity model";
        }
    }
}

// The packed-capture path: configuration from JSON, weights from decoded tensors.
TEST (NamLoader, ModelsBuiltFromDecodedWeightsMatchTheJsonLoader)
{
    // Keeps the built models for the container below, in loop order: index 0 is the WaveNet and
    // index 1 the linear FIR.
    std::vector<std::unique_ptr<nam::DSP>> direct;
    const auto input = testSignal (4096);
    for (const char* name : { "capture/wavenet.nam", "capture/linear_fir.nam" })
    {
        SCOPED_TRACE (name);
        const json node = fixtureJson (name);
        if (node.is_null())
            GTEST_SKIP() << "fixture " << name << " is absent";
        // From here to create_dsp the steps of loading are taken one at a time: check the version,
        // read the metadata, parse the configuration with the rate found there, then join it with
        // plain float weights. The result has to equal what get_dsp makes from the same document.
        nam::verify_config_version (node["version"].get<std::string>());
        const auto metadata = nam::readModelMetadata (node);
        const auto config = nam::parse_model_config_json (node["architecture"].get<std::string>(), node["config"],
                                                          metadata.expectedSampleRate);
        const auto weights = node["weights"].get<std::vector<float>>();
        auto built = nam::create_dsp (config, weights, metadata);
        auto loaded = nam::get_dsp (node);
        built->Reset (48000.0, 64);
        loaded->Reset (48000.0, 64);
        // Exact equality is intended. Both models hold the same float weights and get the same
        // block size, so even a rounding difference would mean that they were set up differently.
        EXPECT_EQ (renderMono (*built, input, 64), renderMono (*loaded, input, 64));
        EXPECT_EQ (built->HasLoudness(), loaded->HasLoudness());
        direct.push_back (std::move (built));
    }

    std::vector<nam::container::Submodel> submodels;
    // A submodel's limit is the upper end of the sizes it serves, and limits must rise. With 0.5
    // and 1.0, the size 0.25 chosen below falls under the first limit and selects index 0.
    submodels.push_back ({ 0.5, std::move (direct[0]) });
    submodels.push_back ({ 1.0, std::move (direct[1]) });
    nam::container::ContainerModel container (std::move (submodels), 48000.0);
    container.SetLoudness (-12.5);
    EXPECT_EQ (container.GetLoudness(), -12.5);
    container.SetSlimmableSize (0.25);
    EXPECT_EQ (container.activeIndex(), 0);

    std::vector<nam::container::Submodel> unsorted;
    unsorted.push_back ({ 1.0, nam::get_dsp (fixtureJson ("capture/lstm.nam")) });
    unsorted.push_back ({ 0.5, nam::get_dsp (fixtureJson ("capture/lstm.nam")) });
    // The limits 1.0 and 0.5 are in falling order. The constructor refuses them instead of
    // sorting, so whoever builds a container must order the submodels first.
    EXPECT_THROW (nam::container::ContainerModel (std::move (unsorted), 48000.0), std::runtime_error);
}

TEST (NamLoader, HeadScaleComesFromTheLastWeight)
{
    json capture = fixtureJson ("capture/wavenet.nam");
    if (capture.is_null())
        GTEST_SKIP() << "fixture capture/wavenet.nam is absent";
    const auto input = testSignal (4096);
    auto reference = nam::get_dsp (capture);
    reference->Reset (48000.0, 64);
    // The key has to be present, as the refusal of a capture without head_scale shows, but its
    // value does not reach the sound: 123 here leaves the output bit for bit the same.
    capture["config"]["head_scale"] = 123.0;
    auto changed = nam::get_dsp (capture);
    changed->Reset (48000.0, 64);
    EXPECT_EQ (renderMono (*changed, input, 64), renderMono (*reference, input, 64));
}

// The residual FiLM of a plain layer is read (its weights take their place) but not applied.
TEST (NamLoader, ResidualFilmOfAPlainLayerIsReadButNotApplied)
{
    json capture = fixtureJson ("capture/wavenet.nam");
    if (capture.is_null())
        GTEST_SKIP() << "fixture capture/wavenet.nam is absent";
    const auto input = testSignal (4096);
    auto plain = nam::get_dsp (capture);
    plain->Reset (48000.0, 64);
    // Rendered before the document is edited, as the reference for a layer without the FiLM.
    const auto expected = renderMono (*plain, input, 64);

    // Array 0: rechannel 3, then per layer conv 30 + mixer 3 + layer1x1 12, then the FiLM's 12 numbers.
    capture["config"]["layers"][0]["layer1x1_post_film"] = { { "active", true } };
    // A layer holds 30 + 3 + 12 = 45 weights, so the first FiLM goes in at 3 + 45 = 48. The second
    // position, 105, already counts the 12 numbers inserted before it, so the positions must be
    // taken in this order. The iterator is fetched anew for each insert, since an insert
    // invalidates the old one. A value of 0.75 would be audible if the FiLM were applied.
    auto& weights = capture["weights"];
    for (int position : { 3 + 45, 3 + 45 + 12 + 45 })
        for (int i = 0; i < 12; ++i)
            weights.insert (weights.begin() + position, 0.75);
    auto withFilm = nam::get_dsp (capture);
    withFilm->Reset (48000.0, 64);
    // The two run different kernels (the FiLM keeps the layer off the fused path): rounding only.
    EXPECT_LE (difference (renderMono (*withFilm, input, 64), expected).maximum, 1e-6);
}

TEST (NamLoader, SlimmableSizeChosenAfterResetIsPrewarmed)
{
    VESPER_REQUIRE_FIXTURE (file, "capture/slimmable_wavenet.nam");
    const auto text = readText (file);
    const auto input = testSignal (4096);
    // Two models from the same text, differing only in whether the size is chosen before or after
    // Reset.
    auto before = nam::loadCaptureText (text);
    auto after = nam::loadCaptureText (text);
    auto* slimBefore = dynamic_cast<nam::SlimmableWaveNet*> (before.get());
    auto* slimAfter = dynamic_cast<nam::SlimmableWaveNet*> (after.get());
    ASSERT_NE (slimBefore, nullptr);
    ASSERT_NE (slimAfter, nullptr);
    // With three channels the range is split at thirds, and a size equal to a breakpoint belongs
    // to the wider side: 0 gives one channel, 1/3 already two, and 1.0 all three.
    EXPECT_EQ (slimBefore->breakpoints(), (std::vector<double> { 1.0 / 3.0, 2.0 / 3.0 }));
    EXPECT_EQ (slimBefore->channelsFor (0.0), std::vector<int> { 1 });
    EXPECT_EQ (slimBefore->channelsFor (1.0 / 3.0), std::vector<int> { 2 });
    EXPECT_EQ (slimBefore->channelsFor (1.0), std::vector<int> { 3 });
    // The outer model asks for no prewarming of its own; the 2047 samples are reported by the
    // network inside it.
    EXPECT_EQ (before->GetPrewarmSamples(), 0);
    EXPECT_EQ (slimBefore->innerPrewarmSamples(), 2047);

    slimBefore->SetSlimmableSize (0.5);
    before->Reset (48000.0, 64);
    after->Reset (48000.0, 64);
    // 0.5 lies between 1/3 and 2/3 and so selects two channels. Changing the size after Reset must
    // leave the newly chosen network with the same history as one chosen beforehand, or the first
    // samples below would differ.
    slimAfter->SetSlimmableSize (0.5);
    EXPECT_EQ (renderMono (*after, input, 64), renderMono (*before, input, 64));
}

TEST (NamLoader, MetadataLevelsAreReadWhenPresent)
{
    json capture = fixtureJson ("capture/wavenet.nam");
    if (capture.is_null())
        GTEST_SKIP() << "fixture capture/wavenet.nam is absent";
    auto model = nam::get_dsp (capture);
    ASSERT_TRUE (model->HasLoudness());
    // The expected loudness is a rounded figure, hence the wider tolerance than for the two levels
    // below.
    EXPECT_NEAR (model->GetLoudness(), -20.0207, 1e-3);
    EXPECT_NEAR (model->GetInputLevel(), 18.3, 1e-9);
    EXPECT_NEAR (model->GetOutputLevel(), 12.3, 1e-9);
    EXPECT_EQ (model->GetExpectedSampleRate(), 48000.0);

    // A null loudness counts as absent, whereas a loudness given as text is refused.
    capture["metadata"]["loudness"] = nullptr;
    EXPECT_FALSE (nam::get_dsp (capture)->HasLoudness());
    capture.erase ("metadata");
    // Leaving the key out is allowed and gives -1 below; a sample_rate that is present but null is
    // an error.
    capture.erase ("sample_rate");
    model = nam::get_dsp (capture);
    EXPECT_FALSE (model->HasLoudness());
    EXPECT_THROW ((void) model->GetLoudness(), std::runtime_error);
    EXPECT_EQ (model->GetExpectedSampleRate(), -1.0);
}

TEST (NamLoader, ContainerChoosesBySizeAndReportsItsOwnLevels)
{
    VESPER_REQUIRE_FIXTURE (file, "capture/slimmable_container.nam");
    auto model = nam::loadCaptureText (readText (file));
    auto* container = dynamic_cast<nam::container::ContainerModel*> (model.get());
    ASSERT_NE (container, nullptr);
    // Before a size is chosen, the last submodel is the active one.
    EXPECT_EQ (container->activeIndex(), 2);
    EXPECT_EQ (container->breakpoints(), (std::vector<double> { 0.33, 0.66 }));
    struct Case
    {
        double size;
        int index;
    };
    // A size equal to a limit belongs to the next submodel: 0.33 gives index 1 and 0.66 index 2,
    // while 1.0 stays on the last. Ending with 0.1 after 1.0 checks that the choice also moves
    // back down.
    for (const auto& c : { Case { 0.0, 0 }, Case { 0.33, 1 }, Case { 1.0 / 3.0, 1 }, Case { 0.66, 2 }, Case { 1.0, 2 }, Case { 0.1, 0 } })
    {
        container->SetSlimmableSize (c.size);
        EXPECT_EQ (container->activeIndex(), c.index) << c.size;
    }
    // Selects the first submodel, the LSTM, before the prewarm length is read.
    container->SetSlimmableSize (0.0);
    EXPECT_EQ (model->GetPrewarmSamples(), 24000); // the LSTM's half second at 48 kHz

    VESPER_REQUIRE_FIXTURE (a2File, "capture/A2.nam");
    auto a2 = nam::loadCaptureText (readText (a2File));
    ASSERT_TRUE (a2->HasLoudness());
    EXPECT_NEAR (a2->GetLoudness(), -26.38, 0.01);
}

TEST (NamLoader, ResetClearsConvolutionHistoryButNotLstmState)
{
    const auto input = testSignal (8192);
    {
        VESPER_REQUIRE_FIXTURE (file, "capture/wavenet.nam");
        auto used = nam::loadCaptureText (readText (file));
        used->Reset (48000.0, 64);
        (void) renderMono (*used, input, 64);
        // The first render fills the convolution history. After this second Reset the used model
        // must match one that has never played, so nothing of the old signal may remain.
        used->Reset (48000.0, 64);
        auto fresh = nam::loadCaptureText (readText (file));
        fresh->Reset (48000.0, 64);
        EXPECT_EQ (renderMono (*used, input, 64), renderMono (*fresh, input, 64));
    }
    {
        VESPER_REQUIRE_FIXTURE (file, "capture/lstm.nam");
        auto resetMidway = nam::loadCaptureText (readText (file));
        auto continuous = nam::loadCaptureText (readText (file));
        for (auto* m : { resetMidway.get(), continuous.get() })
        {
            // Has to come before Reset, which is where prewarming happens. Otherwise the later
            // Reset would run silence through the LSTM and change the very state under test.
            m->SetPrewarmOnReset (false);
            m->Reset (48000.0, 64);
            (void) renderMono (*m, input, 64);
        }
        resetMidway->Reset (48000.0, 64);
        // Equality with the model that was not reset again means that Reset leaves the LSTM's
        // state as the earlier signal left it. Code that needs a fresh LSTM cannot rely on Reset
        // alone.
        EXPECT_EQ (renderMono (*resetMidway, input, 64), renderMono (*continuous, input, 64));
    }
}

TEST (NamLoader, PrewarmFeedsWholeBlocksOfSilence)
{
    VESPER_REQUIRE_FIXTURE (file, "capture/wavenet_a1_standard.nam");
    auto model = nam::loadCaptureText (readText (file));
    // The length is known straight after loading, without a Reset, and is not rounded to a block
    // size: 4093 samples are three short of 64 blocks of 64.
    EXPECT_EQ (model->GetPrewarmSamples(), 4093);
    EXPECT_EQ (model->GetExpectedSampleRate(), -1.0);
    VESPER_REQUIRE_FIXTURE (lstmFile, "capture/lstm.nam");
    EXPECT_EQ (nam::loadCaptureText (readText (lstmFile))->GetPrewarmSamples(), 24000);
}
} // namespace
