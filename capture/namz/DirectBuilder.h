#pragma once

#include "capture/namz/NamzReader.h"
#include "capture/nam/Dsp.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace quillmark::nam::detail
{
/** value holds a "weights" key at any depth. */
[[nodiscard]] bool hasInlineWeights (const nlohmann::json& value);

/** A "Linear" or "WaveNet" node whose config holds no nested weights. */
[[nodiscard]] bool directSingle (const nlohmann::json& node);

/** The capture builds from decoded tensors without JSON weight arrays: a direct single model, or a
    "SlimmableContainer" of them. */
[[nodiscard]] bool directBuildable (const nlohmann::json& capture);

/** Version, rate and the three levels of a node; throws on a missing version or a level that is not
    a number. */
[[nodiscard]] ModelMetadata readModelMeta (const nlohmann::json& node);

/** One model from its node and the decoded tensors; throws "Corrupted model file is missing
    weights." when the node names no tensor, and the kit's and JSON library's errors. */
[[nodiscard]] std::unique_ptr<DSP> buildSingle (const nlohmann::json& node, const namz::Decoded& decoded);

/** A new model of a decoded, directly buildable capture. Throws on any fault. */
[[nodiscard]] std::unique_ptr<DSP> buildDirect (const namz::Decoded& decoded);
} // namespace quillmark::nam::detail
