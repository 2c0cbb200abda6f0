/*
 * Turns a decoded capture into a playable model, handing the decoded float tensors over directly
 * instead of writing them out as JSON numbers first. directBuildable is the gate: it inspects
 * structure only and answers with a bool, while buildDirect reads its fields with at() and throws
 * when one is absent or has the wrong type. The result is one model or a container whose submodels
 * each go through buildSingle, and each node's weights are looked up in the Decoded object by the
 * index the node carries.
 */
#include "capture/namz/DirectBuilder.h"

#include "capture/nam/ContainerModel.h"
#include "capture/nam/ModelLoader.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quillmark::nam::detail
{
namespace
{
using json = nlohmann::json;

const char* const missingWeights = "Corrupted model file is missing weights.";
} // namespace

// Depth-first search that ends at the first hit. The value under the key is not looked at, so an
// integer index counts just as a number array does; scalars and null give false.
bool hasInlineWeights (const json& value)
{
    if (value.is_object())
    {
        if (value.contains ("weights"))
            return true;
        for (const auto& child : value)
            if (hasInlineWeights (child))
                return true;
    }
    else if (value.is_array())
    {
        for (const auto& child : value)
            if (hasInlineWeights (child))
                return true;
    }
    return false;
}

// Only the config is searched, because the node's own "weights" is the one list buildSingle passes
// on. A list nested deeper would not reach the builder as a tensor, so such a node is turned down.
bool directSingle (const json& node)
{
    if (! node.is_object())
        return false;
    const auto architecture = node.find ("architecture");
    const auto config = node.find ("config");
    if (architecture == node.end() || ! architecture->is_string() || config == node.end() || ! config->is_object())
        return false;
    const auto& name = architecture->get_ref<const std::string&>();
    return (name == "Linear" || name == "WaveNet") && ! hasInlineWeights (*config);
}

bool directBuildable (const json& capture)
{
    if (directSingle (capture))
        return true;
    if (! capture.is_object())
        return false;
    const auto architecture = capture.find ("architecture");
    if (architecture == capture.end() || ! architecture->is_string()
        || architecture->get_ref<const std::string&>() != "SlimmableContainer")
        return false;
    const auto config = capture.find ("config");
    if (config == capture.end() || ! config->is_object())
        return false;
    const auto submodels = config->find ("submodels");
    if (submodels == config->end() || ! submodels->is_array() || submodels->empty())
        return false;
    // One unsuitable submodel rules out the whole container. A container inside a container fails
    // too, since directSingle accepts only the two plain architectures.
    for (const auto& entry : *submodels)
    {
        if (! entry.is_object())
            return false;
        const auto model = entry.find ("model");
        if (model == entry.end() || ! directSingle (*model))
            return false;
    }
    return true;
}

ModelMetadata readModelMeta (const json& node)
{
    ModelMetadata metadata;
    metadata.version = node.at ("version").get<std::string>();
    metadata.expectedSampleRate = nam::get_sample_rate_from_nam_file (node);

    const auto found = node.find ("metadata");
    if (found == node.end() || ! found->is_object())
        return metadata;

    // An absent key and a null both mean "no level". Any other value that is not a number makes
    // get throw, which ends the build.
    const auto level = [&found] (const char* key) -> std::optional<double>
    {
        const auto value = found->find (key);
        if (value == found->end() || value->is_null())
            return std::nullopt;
        return value->get<double>();
    };
    metadata.loudness = level ("loudness");
    metadata.inputLevel = level ("input_level_dbu");
    metadata.outputLevel = level ("output_level_dbu");
    return metadata;
}

std::unique_ptr<DSP> buildSingle (const json& node, const namz::Decoded& decoded)
{
    nam::verify_config_version (node.at ("version").get<std::string>());
    const ModelMetadata metadata = readModelMeta (node);
    // Points into decoded.tensors, so no weights are copied here. Null covers a missing "weights"
    // key, a value that is not an integer and an index past the last tensor.
    const std::vector<float>* weights = decoded.weightsOf (node);
    if (weights == nullptr)
        throw std::runtime_error (missingWeights);
    const ModelConfig config = nam::parse_model_config_json (node.at ("architecture").get<std::string>(), node.at ("config"),
                                                             metadata.expectedSampleRate);
    return nam::create_dsp (config, *weights, metadata);
}

std::unique_ptr<DSP> buildDirect (const namz::Decoded& decoded)
{
    const json& capture = decoded.json;
    if (capture.at ("architecture").get<std::string>() != "SlimmableContainer")
        return buildSingle (capture, decoded);

    nam::verify_config_version (capture.at ("version").get<std::string>());
    // The container node must name a tensor as well, although its values are not read here: each
    // submodel takes its weights from its own node.
    if (decoded.weightsOf (capture) == nullptr)
        throw std::runtime_error (missingWeights);
    const ModelMetadata metadata = readModelMeta (capture);

    std::vector<container::Submodel> submodels;
    for (const auto& entry : capture.at ("config").at ("submodels"))
    {
        // Submodels keep the order of the JSON array. If a later one throws, those already in the
        // vector are released with it.
        container::Submodel submodel;
        submodel.maxValue = entry.at ("max_value").get<double>();
        submodel.model = buildSingle (entry.at ("model"), decoded);
        submodels.push_back (std::move (submodel));
    }

    // Rate and levels come from the container's node, not from its submodels. A level is set only
    // when present, so an absent one is never passed on as a number.
    auto model = std::make_unique<container::ContainerModel> (std::move (submodels), metadata.expectedSampleRate);
    if (metadata.loudness)
        model->SetLoudness (*metadata.loudness);
    if (metadata.inputLevel)
        model->SetInputLevel (*metadata.inputLevel);
    if (metadata.outputLevel)
        model->SetOutputLevel (*metadata.outputLevel);
    return model;
}
} // namespace quillmark::nam::detail
