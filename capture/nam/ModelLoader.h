#pragma once

#include "capture/nam/models/ConvNet.h"
#include "capture/nam/Dsp.h"
#include "capture/nam/models/Linear.h"
#include "capture/nam/models/Lstm.h"
#include "capture/nam/models/WaveNetConfig.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace quillmark::nam
{
/** Options of the JSON loader. prewarm, when set, is the prewarm-on-reset flag of the models built. */
struct DspLoadOptions
{
    std::optional<bool> prewarm;
};

/** The submodels of a "SlimmableContainer": their size limits and model nodes, loaded when built. */
struct ContainerConfig
{
    std::vector<std::pair<double, nlohmann::json>> submodels;
};

/** A parsed, checked architecture configuration, ready to be built with weights. */
struct ModelConfig
{
    std::string architecture;
    double expectedSampleRate = -1.0;
    std::variant<LinearConfig, ConvNetConfig, LstmConfig, WaveNetConfig, ContainerConfig> settings;
};

/** Throws "Model config is an unsupported version V." unless 0.5.0 <= version <= 0.7.x. */
void verify_config_version (const std::string& version);

/** The node's "sample_rate", -1 when absent; throws when it is not a positive finite number. */
[[nodiscard]] double get_sample_rate_from_nam_file (const nlohmann::json& node);

/** The node's version, rate and levels (metadata absent or not an object: no levels; a level that is
    present, not null and not a number throws). */
[[nodiscard]] ModelMetadata readModelMetadata (const nlohmann::json& node);

/** Throws "No config parser registered for architecture: NAME" or the fault of the config. */
[[nodiscard]] ModelConfig parse_model_config_json (const std::string& architecture, const nlohmann::json& config,
                                                   double expectedSampleRate);

/** Builds the model, which consumes the weights in the file's order (a wrong count throws), and
    attaches the metadata's levels. Nested models (condition model, submodels) load from their nodes. */
[[nodiscard]] std::unique_ptr<DSP> create_dsp (const ModelConfig& config, std::vector<float> weights,
                                               const ModelMetadata& metadata);

/** Loads a parsed capture (a model node). Throws with a text naming the fault. */
[[nodiscard]] std::unique_ptr<DSP> get_dsp (const nlohmann::json& capture, const DspLoadOptions& options = {});

/** Parses capture JSON text strictly (nesting limited) and loads it. Throws with a text naming the fault. */
[[nodiscard]] std::unique_ptr<DSP> loadCaptureText (std::string_view jsonText, const DspLoadOptions& options = {});

/** Strict JSON parse of capture text with the nesting limit; throws on any syntax error. */
[[nodiscard]] nlohmann::json parseCaptureText (std::string_view jsonText);
} // namespace quillmark::nam
