/*
 * Turns capture JSON into a runnable model. Text is parsed with bounded nesting, then get_dsp
 * checks the version, reads metadata, settings and weights, and create_dsp builds the class that
 * matches the parsed settings. Condition models and container submodels are captures themselves
 * and go back through get_dsp, so loading is recursive. Thread-local counters for depth and
 * history size, plus the thread's prewarm default, carry state across those nested calls, and
 * scope guards restore the depth and the default even when a load throws.
 */
#include "capture/nam/ModelLoader.h"

#include "capture/nam/ContainerModel.h"
#include "capture/nam/detail/JsonRead.h"
#include "capture/nam/detail/Limits.h"
#include "capture/nam/models/SlimmableWaveNet.h"
#include "capture/nam/models/WaveNet.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace quillmark::nam
{
namespace
{
using json = nlohmann::json;

// Number of get_dsp calls now open on this thread: 0 outside a load, 1 in the outermost one. The
// resets of stateFloats depend on it.
thread_local int loadDepth = 0;
thread_local long long stateFloats = 0;

/** Counts nested model loads of this thread, refusing captures nested too deep. */
class DepthGuard
{
public:
    DepthGuard()
    {
        // The test precedes the increment because a constructor that throws gets no destructor
        // call; counting first would leave the depth one too high for later loads on this thread.
        if (loadDepth >= limits::maxModelDepth)
            throw std::runtime_error ("Models nested deeper than " + std::to_string (limits::maxModelDepth) + " levels");
        ++loadDepth;
    }
    ~DepthGuard() { --loadDepth; }
    DepthGuard (const DepthGuard&) = delete;
    DepthGuard& operator= (const DepthGuard&) = delete;
};

/** Sets the thread's prewarm default for one load and puts the previous one back. */
class PrewarmDefault
{
public:
    // Without a wanted value the current default stays. Nested get_dsp calls pass no options, so
    // condition models and submodels inherit the choice made for the outermost load.
    explicit PrewarmDefault (std::optional<bool> wanted) : previous (defaultPrewarmOnReset())
    {
        if (wanted)
            setDefaultPrewarmOnReset (*wanted);
    }
    ~PrewarmDefault() { setDefaultPrewarmOnReset (previous); }
    PrewarmDefault (const PrewarmDefault&) = delete;
    PrewarmDefault& operator= (const PrewarmDefault&) = delete;

private:
    bool previous;
};

bool allDigits (std::string_view s)
{
    // An empty part is not a number, which makes a version such as "0..1" fail.
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::optional<double> readLevel (const json& metadata, const char* key)
{
    const auto found = metadata.find (key);
    // A null level counts as absent, while a value of another wrong type is left for readNumber to
    // judge.
    if (found == metadata.end() || found->is_null())
        return std::nullopt;
    return detail::readNumber (*found, std::string ("metadata '") + key + "'");
}

} // namespace

namespace detail
{
void startStateCount() noexcept { stateFloats = 0; }

// Adds to a running sum, so several models that each fit can still exceed the limit together.
// Negative amounts count as 0 and cannot lower the sum.
void chargeState (long long floats)
{
    stateFloats += std::max (floats, 0LL);
    // The division gives megabytes: 1 << 18 floats of 4 bytes are 1 MB.
    if (floats > limits::maxCaptureStateFloats || stateFloats > limits::maxCaptureStateFloats)
        throw std::runtime_error ("The capture's models need more than " + std::to_string (limits::maxCaptureStateFloats / (1 << 18))
                                  + " MB of history");
}
} // namespace detail

namespace
{
ContainerConfig parseContainer (const json& config)
{
    const auto found = config.find ("submodels");
    if (found == config.end() || ! found->is_array() || found->empty())
        throw std::runtime_error ("SlimmableContainer: 'submodels' must be a non-empty array");
    ContainerConfig c;
    for (size_t i = 0; i < found->size(); ++i)
    {
        const json& entry = (*found)[i];
        const std::string where = "SlimmableContainer submodel " + std::to_string (i);
        const double maxValue = detail::readNumber (detail::requireKey (entry, "max_value", where), where + " 'max_value'");
        const json& model = detail::requireKey (entry, "model", where);
        if (! model.is_object())
            throw std::runtime_error (where + ": 'model' must be an object");
        // The model node is copied, not loaded. create_dsp loads it later, so the parsed config
        // does not depend on the source JSON staying alive.
        c.submodels.emplace_back (maxValue, model);
    }
    return c;
}
} // namespace

void verify_config_version (const std::string& version)
{
    const auto unsupported = [&] { return std::runtime_error ("Model config is an unsupported version " + version + "."); };
    const auto firstDot = version.find ('.');
    const auto secondDot = firstDot == std::string::npos ? std::string::npos : version.find ('.', firstDot + 1);
    if (secondDot == std::string::npos)
        throw unsupported();
    const std::string_view text (version);
    const auto majorText = text.substr (0, firstDot);
    const auto minorText = text.substr (firstDot + 1, secondDot - firstDot - 1);
    const auto patchText = text.substr (secondDot + 1);
    if (! allDigits (majorText) || ! allDigits (minorText) || ! allDigits (patchText))
        throw unsupported();
    const auto component = [&] (std::string_view digits) {
        long long value = 0;
        for (char c : digits)
        {
            value = value * 10 + (c - '0');
            // Testing after each digit keeps value far from overflowing long long, however long
            // the text is. The patch number goes through here just for this range check; its value
            // is not used.
            if (value > 2147483647LL)
                throw std::out_of_range ("Version string out of range: " + version);
        }
        return (int) value;
    };
    const int major = component (majorText);
    const int minor = component (minorText);
    (void) component (patchText);
    // Accepts major 0 with minor 5, 6 or 7, so "0.6.12" passes while "0.8.0" and "1.5.0" do not.
    if (major > 0 || minor > 7 || minor < 5)
        throw unsupported();
}

double get_sample_rate_from_nam_file (const json& node)
{
    const auto found = node.find ("sample_rate");
    if (found == node.end())
        return -1.0;
    const double rate = detail::readNumber (*found, "sample_rate");
    // Written as a negated comparison so that NaN would fail as well as zero and negative rates.
    // Since an absent key gives -1, a file cannot state -1 itself.
    if (! (rate > 0.0))
        throw std::runtime_error ("sample_rate must be positive, got " + found->dump());
    return rate;
}

ModelMetadata readModelMetadata (const json& node)
{
    ModelMetadata m;
    m.version = detail::readString (detail::requireKey (node, "version", "Model"), "Model 'version'");
    m.expectedSampleRate = get_sample_rate_from_nam_file (node);
    const auto found = node.find ("metadata");
    // Metadata of another type, such as null or a string, is treated as absent and does not stop
    // the load.
    if (found != node.end() && found->is_object())
    {
        m.loudness = readLevel (*found, "loudness");
        m.inputLevel = readLevel (*found, "input_level_dbu");
        m.outputLevel = readLevel (*found, "output_level_dbu");
    }
    return m;
}

ModelConfig parse_model_config_json (const std::string& architecture, const json& config, double expectedSampleRate)
{
    if (! config.is_object())
        throw std::runtime_error ("Model 'config' must be an object");
    // Applies to calls made outside get_dsp. Within a load the depth is at least 1, and a restart
    // here would drop what the enclosing models have already charged.
    if (loadDepth == 0)
        detail::startStateCount();
    ModelConfig m;
    m.architecture = architecture;
    m.expectedSampleRate = expectedSampleRate;
    if (architecture == "Linear")
        m.settings = LinearConfig::parse (config);
    else if (architecture == "ConvNet")
        m.settings = ConvNetConfig::parse (config);
    else if (architecture == "LSTM")
        m.settings = LstmConfig::parse (config);
    else if (architecture == "WaveNet")
        m.settings = WaveNetConfig::parse (config);
    else if (architecture == "SlimmableContainer")
        m.settings = parseContainer (config);
    else
        throw std::runtime_error ("No config parser registered for architecture: " + architecture);
    return m;
}

std::unique_ptr<DSP> create_dsp (const ModelConfig& config, std::vector<float> weights, const ModelMetadata& metadata)
{
    const double rate = config.expectedSampleRate;
    std::unique_ptr<DSP> model;
    if (const auto* linear = std::get_if<LinearConfig> (&config.settings))
        model = std::make_unique<Linear> (*linear, weights, rate);
    else if (const auto* convNet = std::get_if<ConvNetConfig> (&config.settings))
        model = std::make_unique<ConvNet> (*convNet, weights, rate);
    else if (const auto* lstm = std::get_if<LstmConfig> (&config.settings))
        model = std::make_unique<Lstm> (*lstm, weights, rate);
    else if (const auto* waveNet = std::get_if<WaveNetConfig> (&config.settings))
    {
        // The slimmable model takes over the weight list itself, so the count is compared before
        // the move empties it. No condition model is loaded on this path.
        if (waveNet->slimmable)
        {
            const long long needed = waveNet->weightCount();
            if ((long long) weights.size() != needed)
                throw std::runtime_error ("Weight mismatch: the WaveNet needs " + std::to_string (needed) + " weights, but "
                                          + std::to_string (weights.size()) + " were provided.");
            model = std::make_unique<SlimmableWaveNet> (*waveNet, std::move (weights), rate);
        }
        else
        {
            // Check the count before the condition model is loaded.
            const long long needed = waveNet->weightCount();
            if ((long long) weights.size() != needed)
                throw std::runtime_error ("Weight mismatch: the WaveNet needs " + std::to_string (needed) + " weights, but "
                                          + std::to_string (weights.size()) + " were provided.");
            std::unique_ptr<DSP> condition;
            // The condition model is a full capture with its own version, weights and metadata,
            // and counts as one more level of nesting.
            if (waveNet->conditionDsp)
                condition = get_dsp (*waveNet->conditionDsp);
            model = std::make_unique<WaveNet> (*waveNet, weights, rate, std::move (condition));
        }
    }
    else if (const auto* container = std::get_if<ContainerConfig> (&config.settings))
    {
        std::vector<container::Submodel> submodels;
        // Submodels bring their weights in their own nodes; the list passed to this function is
        // not used for a container. If one fails to load, those already built are freed by their
        // unique_ptr.
        for (const auto& [maxValue, node] : container->submodels)
            submodels.push_back ({ maxValue, get_dsp (node) });
        model = std::make_unique<container::ContainerModel> (std::move (submodels), rate);
    }
    // The levels go to the outer model. Those of a submodel or condition model were set on that
    // model by its own load and are not passed up.
    model->applyMetadata (metadata);
    return model;
}

std::unique_ptr<DSP> get_dsp (const json& capture, const DspLoadOptions& options)
{
    // Both guards must live until create_dsp returns: nested loads read the depth, and each DSP
    // constructor reads the prewarm default.
    DepthGuard depth;
    PrewarmDefault prewarm (options.prewarm);
    if (! capture.is_object())
        throw std::runtime_error ("A capture must be a JSON object");
    // Nested model nodes are copied while loading (JSON copies recurse): bound the nesting first.
    if (loadDepth == 1)
    {
        // One check of the outermost tree covers the nested nodes inside it. The history sum
        // likewise restarts only here, so that nested models share one budget.
        detail::checkDepth (capture, limits::maxJsonDepth);
        detail::startStateCount();
    }
    verify_config_version (detail::readString (detail::requireKey (capture, "version", "Model"), "Model 'version'"));
    const auto weights = capture.find ("weights");
    // The key is required for every architecture, even a container, whose value is then not read.
    if (weights == capture.end())
        throw std::runtime_error ("Corrupted model file is missing weights.");
    const std::string architecture = detail::readString (detail::requireKey (capture, "architecture", "Model"), "Model 'architecture'");
    const ModelMetadata metadata = readModelMetadata (capture);
    const ModelConfig config = parse_model_config_json (architecture, detail::requireKey (capture, "config", "Model"),
                                                        metadata.expectedSampleRate);
    std::vector<float> values;
    if (architecture != "SlimmableContainer")
    {
        // The size is tested before conversion, so an oversized array is refused without building
        // a second list of it.
        if (weights->is_array() && (long long) weights->size() > limits::maxWeights)
            throw std::runtime_error ("Too many weights");
        values = detail::readWeights (*weights);
    }
    return create_dsp (config, std::move (values), metadata);
}

json parseCaptureText (std::string_view text)
{
    // Nesting is checked on the raw text, before a JSON tree is built from it. get_dsp checks
    // depth again because it also accepts trees that did not come through here.
    detail::checkNesting (text, limits::maxJsonDepth);
    // The last two arguments make syntax errors throw and comments in the JSON count as errors.
    return json::parse (text.begin(), text.end(), nullptr, true, false);
}

std::unique_ptr<DSP> loadCaptureText (std::string_view text, const DspLoadOptions& options)
{
    return get_dsp (parseCaptureText (text), options);
}
} // namespace quillmark::nam
