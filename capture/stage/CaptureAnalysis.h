#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string_view>

namespace quillmark::nam
{
/** What a capture's configuration says about settling, worked out without its weights. */
struct CaptureInfo
{
    /** Model-rate samples a model needs before its output settles; 48000 more when unbounded. */
    std::int32_t prewarmEstimate = 0;
    /** 2048 when the capture holds a linear model or a structure the walk could not place, else 0. */
    std::int32_t extraTail = 0;
    /** An LSTM model sits at the top or nested. */
    bool recurrent = false;
};

namespace detail
{
/** Reach, tail and recurrent flag of a capture's top-level JSON object (any value is accepted;
    what cannot be placed counts as the worst case). Never throws for well-formed JSON values. */
[[nodiscard]] CaptureInfo analyseCapture (const nlohmann::json& capture);

/** Reach of a config in model-rate samples; sets unbounded for values it cannot read or place. */
[[nodiscard]] std::int32_t estimateReach (const nlohmann::json& config, bool& unbounded);

[[nodiscard]] bool isLinearArchitecture (const nlohmann::json& node);
[[nodiscard]] bool isLstmArchitecture (const nlohmann::json& node);
[[nodiscard]] bool isReadConfigKey (std::string_view key);
[[nodiscard]] bool isReadLayerKey (std::string_view key);
[[nodiscard]] bool isReadSubmodelKey (std::string_view key);

namespace unplaced
{
using Predicate = bool (*) (const nlohmann::json&);

/** Search state of anyNested across unplaced models. */
struct PredicateScan
{
    Predicate predicate = nullptr;
    int depth = 0;
    bool found = false;
};

void scanAny (const nlohmann::json& value, bool& visited);
void scanPred (const nlohmann::json& value, PredicateScan& state);
} // namespace unplaced

/** Whether a model nested in config (condition model, submodel or unplaced model) satisfies the
    predicate; unplaced models are searched to a depth of 32. */
[[nodiscard]] bool anyNested (const nlohmann::json& config, unplaced::Predicate predicate, int depth);
} // namespace detail
} // namespace quillmark::nam
