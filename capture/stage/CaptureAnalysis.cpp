/*
 * Works out from a capture's JSON how far back its model looks and whether linear or LSTM models
 * sit inside it. analyseCapture drives two walks: estimateReach sums the reach, anyNested searches
 * for an architecture, and both follow the condition model and the submodels by recursion.
 * Whatever lies under keys the walks do not read goes through scanUnplaced, so the isRead key
 * lists must agree with the keys the reach helpers use. The helpers share one unbounded flag,
 * which they set but never clear, so one unreadable value marks the whole estimate.
 */
#include "capture/stage/CaptureAnalysis.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace quillmark::nam::detail
{
namespace
{
using json = nlohmann::json;

// Sums are kept in 64 bits and clamped to this value after each addition, so the final cast to 32
// bits cannot change them.
constexpr std::int64_t saturation = std::numeric_limits<std::int32_t>::max();
constexpr int maxUnplacedDepth = 32;

std::int64_t saturate (std::int64_t value)
{
    return std::clamp<std::int64_t> (value, 0, saturation);
}

/** The member of an object, or null when value is not an object or has no such key. */
const json* member (const json& value, const char* key)
{
    if (! value.is_object())
        return nullptr;
    const auto found = value.find (key);
    return found == value.end() ? nullptr : &*found;
}

const json* memberArray (const json& value, const char* key)
{
    const json* m = member (value, key);
    return m != nullptr && m->is_array() ? m : nullptr;
}

const json* memberObject (const json& value, const char* key)
{
    const json* m = member (value, key);
    return m != nullptr && m->is_object() ? m : nullptr;
}

/** A count read from a JSON value; empty (and unbounded set) when it cannot be read. */
std::optional<std::int64_t> readCount (const json& value, bool& unbounded, bool booleanAsZero = false)
{
    // With booleanAsZero both true and false count as 0; without it true counts as 1. Neither sets
    // unbounded.
    if (value.is_boolean())
        return booleanAsZero ? 0 : (value.get<bool>() ? 1 : 0);
    if (value.is_number_unsigned())
    {
        const auto v = value.get<std::uint64_t>();
        // A larger value falls out of the chain to the end, where it is marked unbounded.
        if (v <= (std::uint64_t) saturation)
            return (std::int64_t) v;
    }
    else if (value.is_number_integer())
    {
        const auto v = value.get<std::int64_t>();
        if (v >= std::numeric_limits<std::int32_t>::min() && v <= saturation)
            return v;
    }
    else if (value.is_number_float())
    {
        const double v = value.get<double>();
        // NaN fails both comparisons and so ends as unbounded. A fraction is cut toward zero: 3.9
        // counts as 3.
        if (v >= -2147483648.0 && v <= 2147483647.0)
            return (std::int64_t) std::trunc (v);
    }
    unbounded = true;
    return std::nullopt;
}

// A kernel of k samples looks back k - 1, so kernel_size 16 gives 15. A missing head or kernel
// gives 0 and leaves unbounded as it was, while an unreadable kernel gives 0 and sets it.
std::int64_t headReach (const json& layer, bool& unbounded)
{
    const json* head = memberObject (layer, "head");
    const json* kernel = head != nullptr ? member (*head, "kernel_size") : nullptr;
    if (kernel == nullptr)
        return 0;
    const auto k = readCount (*kernel, unbounded, true);
    return k && *k >= 2 ? *k - 1 : 0;
}

// Adds k - 1 for the kernels that can be read: [3, 1, 5] gives 2 + 0 + 4 = 6.
std::int64_t headKernelsReach (const json& config, bool& unbounded)
{
    const json* head = memberObject (config, "head");
    const json* kernels = head != nullptr ? memberArray (*head, "kernel_sizes") : nullptr;
    if (kernels == nullptr)
        return 0;
    std::int64_t s = 0;
    for (const auto& kernel : *kernels)
        if (const auto k = readCount (kernel, unbounded))
            s = saturate (s + (*k < 2 ? 0 : *k - 1));
    return s;
}

// Adds (kernel - 1) * dilation over the layers, then the head reaches, then one for the current
// sample. One layer with kernel_size 3 and dilations [1, 2, 4] gives 2 + 4 + 8 = 14, returned as
// 15.
std::int64_t layersReach (const json& config, bool& unbounded)
{
    const json* layers = memberArray (config, "layers");
    if (layers == nullptr)
        return 0;

    std::int64_t s = 0;
    for (const auto& layer : *layers)
    {
        s = saturate (s + headReach (layer, unbounded));

        const json* dilations = memberArray (layer, "dilations");
        if (dilations == nullptr)
            continue;

        // A kernel_sizes array pairs its entries with the dilations and takes precedence; without
        // one, a single kernel_size serves all dilations of the layer.
        const json* kernelList = memberArray (layer, "kernel_sizes");
        std::optional<std::int64_t> singleKernel;
        if (kernelList == nullptr)
        {
            const json* kernel = member (layer, "kernel_size");
            if (kernel == nullptr)
                continue;
            singleKernel = readCount (*kernel, unbounded);
            if (! singleKernel)
                continue;
        }

        for (size_t i = 0; i < dilations->size(); ++i)
        {
            // The shorter of the two lists ends the pairing; surplus dilations add nothing.
            if (kernelList != nullptr && i >= kernelList->size())
                break;
            const auto kernel = kernelList != nullptr ? readCount ((*kernelList)[i], unbounded) : singleKernel;
            const auto dilation = readCount ((*dilations)[i], unbounded);
            if (! kernel || ! dilation)
                continue;
            // Both factors are below 2^31, so the product fits in 64 bits before it is clamped. A
            // negative dilation counts as 0.
            s = saturate (s + std::max<std::int64_t> (*dilation, 0) * (*kernel < 2 ? 0 : *kernel - 1));
        }
    }

    s = saturate (s + headKernelsReach (config, unbounded));
    // Zero is kept as "no reach found", which estimateReach tests with a > 0; the extra sample is
    // added to a real reach alone.
    return s == 0 ? 0 : saturate (s + 1);
}

// Takes the dilations themselves as the reach, with no kernel factor: [1, 2, 4] gives 7 + 1 = 8.
std::int64_t dilationsReach (const json& config, bool& unbounded)
{
    const json* dilations = memberArray (config, "dilations");
    if (dilations == nullptr)
        return 0;
    std::int64_t s = 0;
    for (const auto& d : *dilations)
        if (const auto v = readCount (d, unbounded))
            s = saturate (s + std::max<std::int64_t> (*v, 0));
    return s == 0 ? 0 : saturate (s + 1);
}

// A declared field of 8192 samples gives 8191; values below 2 and booleans give 0.
std::int64_t receptiveFieldReach (const json& config, bool& unbounded)
{
    const json* field = member (config, "receptive_field");
    if (field == nullptr)
        return 0;
    const auto r = readCount (*field, unbounded, true);
    return r && *r >= 2 ? *r - 1 : 0;
}

// Judges by structure: one of these keys with the expected JSON type is enough. An architecture
// name alone does not count.
bool looksLikeModel (const json& v)
{
    return memberObject (v, "config") != nullptr || memberObject (v, "model") != nullptr
           || memberArray (v, "layers") != nullptr || memberArray (v, "dilations") != nullptr
           || memberArray (v, "submodels") != nullptr || memberObject (v, "condition_dsp") != nullptr
           || member (v, "receptive_field") != nullptr;
}

// Passes on model-like values under keys that isRead rejects. Arrays are searched one level deep,
// element by element.
template <typename Visit>
void visitUnreadMembers (const json& object, bool (*isRead) (std::string_view), Visit&& visit)
{
    for (const auto& [key, value] : object.items())
    {
        if (isRead (key))
            continue;
        // An object under "config" is visited even without model-like keys, so a wrapper's
        // configuration still gets searched.
        if (looksLikeModel (value))
            visit (value);
        else if (key == "config" && value.is_object())
            visit (value);
        else if (value.is_array())
            for (const auto& element : value)
                if (looksLikeModel (element))
                    visit (element);
    }
}

template <typename Visit>
void scanUnplaced (const json& config, Visit&& visit)
{
    if (! config.is_object())
        return;
    visitUnreadMembers (config, isReadConfigKey, visit);
    if (const json* layers = memberArray (config, "layers"))
        for (const auto& layer : *layers)
            if (layer.is_object())
                visitUnreadMembers (layer, isReadLayerKey, visit);
    if (const json* submodels = memberArray (config, "submodels"))
        for (const auto& entry : *submodels)
            if (entry.is_object())
                visitUnreadMembers (entry, isReadSubmodelKey, visit);
}

bool isArchitecture (const json& node, const char* name)
{
    const json* architecture = member (node, "architecture");
    return architecture != nullptr && architecture->is_string() && architecture->get_ref<const std::string&>() == name;
}
} // namespace

bool isLinearArchitecture (const json& node) { return isArchitecture (node, "Linear"); }
bool isLstmArchitecture (const json& node) { return isArchitecture (node, "LSTM"); }

bool isReadConfigKey (std::string_view key)
{
    return key == "layers" || key == "dilations" || key == "head" || key == "receptive_field" || key == "condition_dsp"
           || key == "submodels";
}

bool isReadLayerKey (std::string_view key)
{
    return key == "dilations" || key == "kernel_sizes" || key == "kernel_size" || key == "head";
}

bool isReadSubmodelKey (std::string_view key) { return key == "model"; }

namespace unplaced
{
void scanAny (const json&, bool& visited) { visited = true; }

// Tests the value, then searches inside it. This is the one place where depth grows, so the limit
// counts steps into unplaced values; at the limit the value is not tested.
void scanPred (const json& value, PredicateScan& state)
{
    if (state.found || state.depth >= maxUnplacedDepth)
        return;
    if (state.predicate (value) || anyNested (value, state.predicate, state.depth + 1))
        state.found = true;
}
} // namespace unplaced

// Takes the larger of the biggest submodel and this config's own reach plus its condition model.
// An own reach of 15 with a condition reach of 10 gives 25; a submodel of 40 would raise the
// result to 40.
std::int32_t estimateReach (const json& config, bool& unbounded)
{
    std::int64_t m = 0;
    if (const json* submodels = memberArray (config, "submodels"))
        for (const auto& entry : *submodels)
            if (const json* model = memberObject (entry, "model"))
                if (const json* nested = member (*model, "config"))
                    m = std::max<std::int64_t> (m, estimateReach (*nested, unbounded));

    const std::int64_t a = layersReach (config, unbounded);
    const std::int64_t b = dilationsReach (config, unbounded);
    const std::int64_t c = std::max (receptiveFieldReach (config, unbounded), b);
    // Layers together with a flat dilation list or receptive field describe the reach twice, so
    // the estimate is marked unbounded, and the layers' figure is the one used below.
    if (a > 0 && c > 0)
        unbounded = true;

    bool visited = false;
    scanUnplaced (config, [&visited] (const json& v) { unplaced::scanAny (v, visited); });
    if (visited)
        unbounded = true;

    std::int64_t d = 0;
    if (memberArray (config, "layers") != nullptr)
        if (const json* condition = memberObject (config, "condition_dsp"))
            if (const json* nested = member (*condition, "config"))
                d = estimateReach (*nested, unbounded);

    // The condition model's output feeds the layers, so the two reaches add up instead of
    // competing.
    d = saturate (d + (a > 0 ? a : c));
    return (std::int32_t) std::max (d, m);
}

// Does not test config itself, so callers check the enclosing model first. Condition model and
// submodels are searched at the same depth, and the first match ends the search.
bool anyNested (const json& config, unplaced::Predicate predicate, int depth)
{
    if (memberArray (config, "layers") != nullptr)
        if (const json* condition = memberObject (config, "condition_dsp"))
        {
            if (predicate (*condition))
                return true;
            if (const json* nested = member (*condition, "config"); nested != nullptr && anyNested (*nested, predicate, depth))
                return true;
        }

    if (const json* submodels = memberArray (config, "submodels"))
        for (const auto& entry : *submodels)
            if (const json* model = member (entry, "model"))
            {
                if (predicate (*model))
                    return true;
                if (const json* nested = member (*model, "config"); nested != nullptr && anyNested (*nested, predicate, depth))
                    return true;
            }

    unplaced::PredicateScan state { predicate, depth, false };
    scanUnplaced (config, [&state] (const json& v) { unplaced::scanPred (v, state); });
    return state.found;
}

CaptureInfo analyseCapture (const json& capture)
{
    CaptureInfo info;
    const json* config = member (capture, "config");

    if (config != nullptr)
    {
        bool unbounded = false;
        std::int64_t e = estimateReach (*config, unbounded);
        // Added in 64 bits, so a reach already at the 32-bit maximum does not wrap before the
        // clamp below.
        if (unbounded)
            e += 48000;
        info.prewarmEstimate = (std::int32_t) (e <= 0 ? 0 : std::min (e, saturation));
    }

    // A linear model anywhere settles the extra tail by itself; otherwise the reach walk is
    // repeated just for its unbounded flag.
    if (isLinearArchitecture (capture) || (config != nullptr && anyNested (*config, isLinearArchitecture, 0)))
        info.extraTail = 2048;
    else if (config != nullptr)
    {
        bool unbounded = false;
        (void) estimateReach (*config, unbounded);
        info.extraTail = unbounded ? 2048 : 0;
    }

    info.recurrent = isLstmArchitecture (capture) || (config != nullptr && anyNested (*config, isLstmArchitecture, 0));
    return info;
}
} // namespace quillmark::nam::detail
