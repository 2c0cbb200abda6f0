/*
 * Turns a WaveNet model's JSON into a checked WaveNetConfig, answers size questions about it, and
 * cuts a full-width model down to narrower layer arrays. Parsing goes from the inside out:
 * parseArray reads and checks one array by itself, then WaveNetConfig::parse checks how
 * neighbouring arrays join and how the stack meets the post-stack head and the condition signal.
 * Rejected input ends in a thrown exception, so a config that parse returns has passed these
 * checks, and the size methods rely on that. weightCount and slimmed both walk the flat weight
 * list tensor by tensor in the same order, so a change to one must be matched in the other.
 */
#include "capture/nam/models/WaveNetConfig.h"

#include "capture/nam/detail/JsonRead.h"
#include "capture/nam/detail/Limits.h"
#include "capture/nam/detail/WeightReader.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace quillmark::nam
{
namespace
{
using json = nlohmann::json;
using namespace detail;

// Entry s is parsed into films[s], and filmDim uses the same number to look up the width, so the
// order here must follow the slot constants used in filmDim's switch.
const char* const filmKeys[numFilmSlots] = { "conv_pre_film",        "conv_post_film",       "input_mixin_pre_film",
                                             "input_mixin_post_film", "activation_pre_film", "activation_post_film",
                                             "layer1x1_post_film",   "head1x1_post_film" };

// The noreturn mark is what lets parseGatingMode end in a call to fail without a return statement.
[[noreturn]] void fail (const std::string& text) { throw std::runtime_error (text); }

std::string arrayName (size_t index) { return "Layer array " + std::to_string (index); }

// The match is exact and case-sensitive: "Gated" throws, as does any name outside the three.
GatingMode parseGatingMode (const json& value)
{
    const auto text = readString (value, "gating_mode");
    if (text == "none")
        return GatingMode::none;
    if (text == "gated")
        return GatingMode::gated;
    if (text == "blended")
        return GatingMode::blended;
    fail ("Invalid gating_mode: " + text);
}

// A missing key or a plain false returns an untouched FilmParams. Other non-objects, including
// true and null, are refused. Once an object is present its keys are optional, and an empty object
// {} means an active FiLM with shift and one group.
FilmParams parseFilm (const json& layer, const char* key)
{
    FilmParams film;
    const auto found = layer.find (key);
    if (found == layer.end())
        return film;
    if (found->is_boolean() && ! found->get<bool>())
        return film;
    if (! found->is_object())
        fail (std::string ("FiLM '") + key + "' must be false or an object, got " + found->dump());
    film.active = found->contains ("active") ? readBool ((*found)["active"], std::string (key) + ".active") : true;
    film.shift = found->contains ("shift") ? readBool ((*found)["shift"], std::string (key) + ".shift") : true;
    film.groups = found->contains ("groups") ? readInt ((*found)["groups"], std::string (key) + ".groups", 1, limits::maxChannels) : 1;
    return film;
}

// Accepts either one value for the whole array or a list with one entry per layer. With n = 3, a
// single value is parsed once and copied three times, while a list of two entries throws rather
// than being padded.
template <typename T, typename Parse>
std::vector<T> perLayer (const json& value, size_t n, const char* what, Parse parse)
{
    std::vector<T> result;
    if (value.is_array())
    {
        if (value.size() != n)
            fail (std::string (what) + " array has " + std::to_string (value.size()) + " entries for " + std::to_string (n)
                  + " layers");
        for (const auto& v : value)
            result.push_back (parse (v));
    }
    else
        result.assign (n, parse (value));
    return result;
}

// A grouped convolution splits its input and its output channels evenly among the groups, so
// callers check both sides. For example 6 channels in 4 groups leave 2 over and throw. The groups
// value is the divisor and must not be 0, which is why the group keys are read with a lower bound
// of 1.
void checkDivides (int channels, int groups, const char* what)
{
    if (channels % groups != 0)
        fail (std::string (what) + " (" + std::to_string (channels) + ") must be divisible by numGroups ("
              + std::to_string (groups) + ")");
}

// Reads one array in dependency order: the dilations fix the layer count, the per-layer lists are
// sized from it, and the structure checks come last because they call convWidth and filmDim, which
// need the gating modes and widths already filled in.
LayerArrayConfig parseArray (const json& a, size_t index)
{
    const std::string where = arrayName (index);
    if (! a.is_object())
        fail (where + " is not an object");
    LayerArrayConfig c;
    c.inputSize = readIntKey (a, "input_size", where, 1, limits::maxChannels);
    c.conditionSize = readIntKey (a, "condition_size", where, 1, limits::maxChannels);
    c.channels = readIntKey (a, "channels", where, 1, limits::maxChannels);
    c.bottleneck = readIntKeyOr (a, "bottleneck", where, 1, limits::maxChannels, c.channels);
    c.dilations = readIntArray (requireKey (a, "dilations", where), where + " 'dilations'", 1, limits::maxDilation);
    if (c.dilations.empty())
        fail ("LayerArrayParams: kernel_sizes must not be empty");
    if ((long long) c.dilations.size() > limits::maxLayers)
        fail (where + " has too many layers");
    // The number of dilations is the number of layers. The per-layer lists below must have this
    // length, or be a single value spread over it.
    const size_t n = c.dilations.size();

    // A null counts as absent, so a file may carry both keys as long as one of them is null. Two
    // real values are refused because neither has precedence.
    const bool hasSingleKernel = hasKey (a, "kernel_size") && ! a["kernel_size"].is_null();
    const bool hasKernelList = hasKey (a, "kernel_sizes") && ! a["kernel_sizes"].is_null();
    if (hasSingleKernel && hasKernelList)
        fail ("only one of kernel_size (int) or kernel_sizes (array) may be provided");
    if (hasSingleKernel)
        c.kernelSizes.assign (n, readInt (a["kernel_size"], where + " 'kernel_size'", 1, limits::maxKernelSize));
    else if (hasKernelList)
    {
        c.kernelSizes = readIntArray (a["kernel_sizes"], where + " 'kernel_sizes'", 1, limits::maxKernelSize);
        if (c.kernelSizes.size() != n)
            fail (where + ": kernel_sizes has " + std::to_string (c.kernelSizes.size()) + " entries for "
                  + std::to_string (n) + " dilations");
    }
    else
        fail ("either kernel_size (int) or kernel_sizes (array) must be provided");

    c.activations = perLayer<Activation> (requireKey (a, "activation", where), n, "activation",
                                          [] (const json& v) { return Activation::parse (v); });

    // Remembers whether gating_mode was one value, since a per-layer secondary_activation list is
    // accepted only beside a per-layer gating_mode list.
    bool singleMode = true;
    // gating_mode wins when both keys are present, and the boolean "gated" is then not read.
    // Without either key no layer is gated.
    if (hasKey (a, "gating_mode"))
    {
        singleMode = ! a["gating_mode"].is_array();
        c.gatingModes = perLayer<GatingMode> (a["gating_mode"], n, "gating_mode", parseGatingMode);
    }
    else if (hasKey (a, "gated"))
        c.gatingModes.assign (n, readBool (a["gated"], where + " 'gated'") ? GatingMode::gated : GatingMode::none);
    else
        c.gatingModes.assign (n, GatingMode::none);

    Activation sigmoid = Activation::parse ("Sigmoid");
    // Every layer gets Sigmoid first, so a gated layer with no secondary activation of its own
    // still has one to run.
    c.secondaryActivations.assign (n, sigmoid);
    const bool anyGated = std::any_of (c.gatingModes.begin(), c.gatingModes.end(), [] (GatingMode m) { return m != GatingMode::none; });
    // The key is consulted only together with gating_mode. A model that uses the boolean "gated"
    // form keeps Sigmoid, and if no layer is gated the key is not even parsed.
    if (anyGated && hasKey (a, "gating_mode") && hasKey (a, "secondary_activation"))
    {
        const json& s = a["secondary_activation"];
        if (s.is_array())
        {
            if (singleMode)
                fail (where + ": secondary_activation must be a single activation when gating_mode is");
            if (s.size() != n)
                fail ("secondary_activation array has " + std::to_string (s.size()) + " entries for " + std::to_string (n) + " layers");
            // Entries for ungated layers are skipped unparsed, so they may hold a placeholder.
            // With modes [gated, none] and the list ["Tanh", null], layer 0 takes Tanh and layer 1
            // keeps Sigmoid.
            for (size_t j = 0; j < n; ++j)
                if (c.gatingModes[j] != GatingMode::none)
                    c.secondaryActivations[j] = Activation::parse (s[j]);
        }
        else
            c.secondaryActivations.assign (n, Activation::parse (s));
    }

    // An object "head" takes precedence over the flat head_size and head_bias keys. A null "head"
    // falls through to the flat form, which has no kernel size and so means a kernel of 1.
    const auto head = a.find ("head");
    if (head != a.end() && ! head->is_null())
    {
        if (! head->is_object())
            fail ("'head' must be a JSON object");
        c.headOutChannels = readIntKey (*head, "out_channels", where + " head", 1, limits::maxChannels);
        if (! head->contains ("kernel_size"))
            fail (where + ": expected 'head' object with out_channels, kernel_size, and bias");
        const json& k = (*head)["kernel_size"];
        // Catches numbers such as 0 or 0.5 before readInt does, so that they get this specific
        // message.
        if (k.is_number() && k.get<double>() < 1)
            fail ("head.kernel_size must be >= 1");
        c.headKernelSize = readInt (k, where + " head 'kernel_size'", 1, limits::maxKernelSize);
        c.headBias = readBoolKey (*head, "bias", where + " head");
    }
    else if (hasKey (a, "head_size") && hasKey (a, "head_bias"))
    {
        c.headOutChannels = readIntKey (a, "head_size", where, 1, limits::maxChannels);
        c.headKernelSize = 1;
        c.headBias = readBoolKey (a, "head_bias", where);
    }
    else
        fail (where + ": expected 'head' object with out_channels, kernel_size, and bias, or legacy 'head_size' and 'head_bias'");

    c.groupsInput = readIntKeyOr (a, "groups_input", where, 1, limits::maxChannels, 1);
    c.groupsInputMixin = readIntKeyOr (a, "groups_input_mixin", where, 1, limits::maxChannels, 1);
    // When the object is missing or null, the defaults of LayerArrayConfig stay in force. When it
    // is present, both of its keys are read. The same pattern holds for head1x1 below.
    if (hasKey (a, "layer1x1") && ! a["layer1x1"].is_null())
    {
        const json& l = a["layer1x1"];
        c.layer1x1Active = readBoolKey (l, "active", where + " layer1x1");
        c.layer1x1Groups = readIntKey (l, "groups", where + " layer1x1", 1, limits::maxChannels);
    }
    if (hasKey (a, "head1x1") && ! a["head1x1"].is_null())
    {
        const json& h = a["head1x1"];
        c.head1x1Active = readBoolKey (h, "active", where + " head1x1");
        c.head1x1OutChannels = readIntKey (h, "out_channels", where + " head1x1", 1, limits::maxChannels);
        c.head1x1Groups = readIntKey (h, "groups", where + " head1x1", 1, limits::maxChannels);
    }
    for (int s = 0; s < numFilmSlots; ++s)
        c.films[(size_t) s] = parseFilm (a, filmKeys[s]);

    const auto slim = a.find ("slimmable");
    if (slim != a.end() && ! slim->is_null())
    {
        if (! slim->is_object())
            fail (where + ": 'slimmable' must be an object");
        c.slimmingMethod = slim->contains ("method") && (*slim)["method"].is_string() ? (*slim)["method"].get<std::string>() : "";
        if (c.slimmingMethod == "slice_channels_uniform")
        {
            // Without an explicit list every width is offered: an array with 4 channels allows 1,
            // 2, 3 and 4.
            const auto kwargs = slim->find ("kwargs");
            if (kwargs != slim->end() && kwargs->is_object() && kwargs->contains ("allowed_channels"))
                c.allowedChannels = readIntArray ((*kwargs)["allowed_channels"], where + " allowed_channels", 1, limits::maxChannels);
            else
                for (int ch = 1; ch <= c.channels; ++ch)
                    c.allowedChannels.push_back (ch);
            // The list must end at the full width, and with the ascending check below this also
            // bounds every entry by channels. For 8 channels [2, 4, 8] passes, while [2, 16, 8]
            // ends correctly but fails the ascending test.
            if (c.allowedChannels.empty() || c.allowedChannels.back() != c.channels)
                fail ("SlimmableWavenet: allowed_channels must end at the array's channels (" + std::to_string (c.channels) + ")");
            for (size_t i = 1; i < c.allowedChannels.size(); ++i)
                if (c.allowedChannels[i] <= c.allowedChannels[i - 1])
                    fail ("SlimmableWavenet: allowed_channels must be strictly ascending");
        }
        else if (! c.slimmingMethod.empty())
            fail ("SlimmableWavenet: unsupported slimmable method '" + c.slimmingMethod + "'");
        else
            c.hasUnsupportedSlimming = true;
    }

    // Structure checks.
    if (! c.layer1x1Active && c.bottleneck != c.channels)
        fail ("When layer1x1.active is false, bottleneck (B) must equal channels (C)");
    // This slot acts on the output of the 1x1 convolution, so it has nothing to work on when that
    // convolution is off.
    if (! c.layer1x1Active && c.films[layer1x1PostFilm].active)
        fail ("Do not use post-layer 1x1 FiLM if there is no layer 1x1");
    if (! c.head1x1Active && c.films[head1x1PostFilm].active)
        fail ("Do not use post-head 1x1 FiLM if there is no head 1x1");
    checkDivides (c.channels, c.groupsInput, "in_channels");
    checkDivides (c.conditionSize, c.groupsInputMixin, "in_channels");
    // Output widths are checked per layer because gating doubles them. With a bottleneck of 3 and
    // 2 groups, a gated layer passes with 6 channels but an ungated one throws.
    for (int j = 0; j < (int) n; ++j)
    {
        checkDivides (c.convWidth (j), c.groupsInput, "out_channels");
        checkDivides (c.convWidth (j), c.groupsInputMixin, "out_channels");
        // Both activations are checked against the bottleneck, not against the doubled convWidth
        // of a gated layer.
        c.activations[(size_t) j].checkChannels (c.bottleneck);
        if (c.gatingModes[(size_t) j] != GatingMode::none)
            c.secondaryActivations[(size_t) j].checkChannels (c.bottleneck);
    }
    if (c.layer1x1Active)
    {
        checkDivides (c.bottleneck, c.layer1x1Groups, "in_channels");
        checkDivides (c.channels, c.layer1x1Groups, "out_channels");
    }
    if (c.head1x1Active)
    {
        checkDivides (c.bottleneck, c.head1x1Groups, "in_channels");
        checkDivides (c.head1x1OutChannels, c.head1x1Groups, "out_channels");
    }
    // The FiLM convolution maps the condition to one scale per channel, plus one offset per
    // channel when shift is on. A slot of width 4 with shift therefore needs 8 outputs, and it is
    // 8 that must divide by the groups.
    for (int s = 0; s < numFilmSlots; ++s)
        if (c.films[(size_t) s].active)
        {
            const int dim = c.filmDim (s, 0);
            checkDivides (c.conditionSize, c.films[(size_t) s].groups, "in_channels");
            for (int j = 0; j < (int) n; ++j)
                checkDivides ((c.films[(size_t) s].shift ? 2 : 1) * c.filmDim (s, j), c.films[(size_t) s].groups, "out_channels");
            (void) dim;
        }
    long long lookback = 0;
    for (size_t j = 0; j < n; ++j)
    {
        // A dilated convolution looks back (kernel - 1) * dilation samples: kernel 3 at dilation
        // 512 reaches 1024. The cast comes before the multiplication so that the product is
        // computed in 64 bits and a huge reach hits the limit instead of overflowing.
        const long long reach = (long long) (c.kernelSizes[j] - 1) * c.dilations[j];
        if (reach > limits::maxLookback)
            fail (where + ": layer " + std::to_string (j) + " reaches " + std::to_string (reach) + " samples back, more than "
                  + std::to_string (limits::maxLookback));
        // Adds up history values rather than samples: a reach of 1024 with 16 channels counts as
        // 1024 * 16 * 3 = 49152.
        lookback += reach * c.channels * 3; // the history holds about three lookbacks
    }
    // Charged once per array, after its other checks have passed, so a rejected array adds
    // nothing.
    detail::chargeState (lookback);
    return c;
}
} // namespace

// Gated and blended layers need a second set of channels for the secondary activation, so a
// bottleneck of 8 gives 16. The layer index is not checked here and must lie below the layer
// count.
int LayerArrayConfig::convWidth (int layer) const noexcept
{
    return gatingModes[(size_t) layer] == GatingMode::none ? bottleneck : 2 * bottleneck;
}

// Gives the width of the signal that a slot modulates, not the output width of the FiLM
// convolution, which callers double when shift is on. The divisibility checks, weightCount and
// slimmed all take widths from here, so they stay in agreement.
int LayerArrayConfig::filmDim (int slot, int layer) const noexcept
{
    switch (slot)
    {
        case convPreFilm: return channels;
        case convPostFilm: return convWidth (layer);
        case inputMixinPreFilm: return conditionSize;
        case inputMixinPostFilm: return convWidth (layer);
        case activationPreFilm: return convWidth (layer);
        case activationPostFilm: return bottleneck;
        case layer1x1PostFilm: return channels;
        case head1x1PostFilm: return skipWidth();
        default: return 0;
    }
}

// Arrays are parsed first, since the checks after them compare finished arrays. head_scale must be
// present and numeric, but its value is not stored; slimmed reads the scale as the last entry of
// the weight list.
WaveNetConfig WaveNetConfig::parse (const json& config)
{
    WaveNetConfig w;
    const json& layers = requireKey (config, "layers", "WaveNet config");
    if (! layers.is_array())
        fail ("WaveNet config 'layers' must be an array");
    if (layers.empty())
        fail ("WaveNet config requires at least one layer array");
    if ((long long) layers.size() > limits::maxLayers)
        fail ("WaveNet config has too many layer arrays");
    (void) readNumber (requireKey (config, "head_scale", "WaveNet config"), "WaveNet config 'head_scale'");
    w.inChannels = readIntKeyOr (config, "in_channels", "WaveNet config", 1, limits::maxChannels, 1);
    for (size_t i = 0; i < layers.size(); ++i)
        w.arrays.push_back (parseArray (layers[i], i));

    // Two signals pass from one array to the next: the layer output, which sets the next
    // input_size, and the head output, which must fit both the next channels and its skip width.
    // If the first array has 16 channels and a head output of 8, the second needs input_size 16,
    // channels 8 and a skip width of 8.
    for (size_t i = 1; i < w.arrays.size(); ++i)
    {
        const auto& prev = w.arrays[i - 1];
        const auto& cur = w.arrays[i];
        if (cur.channels != prev.headOutChannels)
            fail ("channels of layer " + std::to_string (i) + " (" + std::to_string (cur.channels)
                  + ") doesn't match head_size of preceding layer (" + std::to_string (prev.headOutChannels) + ")!");
        if (cur.inputSize != prev.channels)
            fail ("input_size of layer " + std::to_string (i) + " (" + std::to_string (cur.inputSize)
                  + ") doesn't match channels of preceding layer (" + std::to_string (prev.channels) + ")");
        if (cur.skipWidth() != prev.headOutChannels)
            fail ("head width of layer " + std::to_string (i) + " (" + std::to_string (cur.skipWidth())
                  + ") doesn't match head_size of preceding layer (" + std::to_string (prev.headOutChannels) + ")");
    }
    if (w.arrays.front().inputSize != w.inChannels)
        fail ("input_size of the first layer array (" + std::to_string (w.arrays.front().inputSize)
              + ") doesn't match in_channels (" + std::to_string (w.inChannels) + ")");

    const auto head = config.find ("head");
    if (head != config.end() && ! head->is_null())
    {
        if (! head->is_object())
            fail ("WaveNet 'head' must be null or an object");
        PostHeadConfig h;
        h.channels = readIntKey (*head, "channels", "WaveNet head", 1, limits::maxChannels);
        h.outChannels = readIntKey (*head, "out_channels", "WaveNet head", 1, limits::maxChannels);
        h.kernelSizes = readIntArray (requireKey (*head, "kernel_sizes", "WaveNet head"), "WaveNet head 'kernel_sizes'", 1,
                                      limits::maxKernelSize);
        if (h.kernelSizes.empty())
            fail ("WaveNet head 'kernel_sizes' must not be empty");
        h.activation = Activation::parse (requireKey (*head, "activation", "WaveNet head"));
        const int last = w.arrays.back().headOutChannels;
        // The head's input width already follows from the last array, so in_channels is optional
        // and only has to agree.
        if (head->contains ("in_channels"))
        {
            const int in = readIntKey (*head, "in_channels", "WaveNet head", 1, limits::maxChannels);
            if (in != last)
                fail ("head.in_channels (" + std::to_string (in) + ") must equal last layer's head_size (" + std::to_string (last) + ")");
        }
        // The activation is checked against the input widths of the head's convolutions. The first
        // takes the last array's output and later ones take h.channels, so with a single kernel
        // the second width never occurs.
        h.activation.checkChannels (last);
        if (h.kernelSizes.size() > 1)
            h.activation.checkChannels (h.channels);
        w.head = h;
    }

    const auto cond = config.find ("condition_dsp");
    if (cond != config.end() && ! cond->is_null())
    {
        if (! cond->is_object())
            fail ("WaveNet 'condition_dsp' must be null or a model object");
        // Stored as raw JSON; its contents are not examined here. In the other case the model
        // input itself serves as the condition, so each array's condition_size must equal
        // in_channels.
        w.conditionDsp = *cond;
    }
    else
        for (size_t i = 0; i < w.arrays.size(); ++i)
            if (w.arrays[i].conditionSize != w.inChannels)
                fail ("condition_size of layer " + std::to_string (i) + " (" + std::to_string (w.arrays[i].conditionSize)
                      + ") must equal in_channels (" + std::to_string (w.inChannels) + ") without a condition model");

    // One array with allowed widths makes the whole model slimmable. An array marked
    // hasUnsupportedSlimming is refused only then; a model without any allowed widths still loads
    // at full width.
    w.slimmable = std::any_of (w.arrays.begin(), w.arrays.end(), [] (const auto& a) { return ! a.allowedChannels.empty(); });
    if (w.slimmable)
    {
        for (const auto& a : w.arrays)
            if (a.hasUnsupportedSlimming)
                fail ("SlimmableWavenet: unsupported slimmable method ''");
        // slimmed copies no post-stack head tensors, so a slimmable model with such a head could
        // not be cut.
        if (w.head)
            fail ("SlimmableWavenet: a post-stack head is not supported");
    }
    return w;
}

// Sums in the order in which the weights are laid out: for each array the input rechannel, then
// per layer the dilated convolution, the condition mixin, the optional 1x1 convolutions and the
// active FiLMs, then the array's head. The total is 64-bit because the products can outgrow an
// int.
long long WaveNetConfig::weightCount() const noexcept
{
    long long total = 0;
    for (const auto& a : arrays)
    {
        total += convWeightCount (a.inputSize, a.channels, 1, false, 1);
        for (int j = 0; j < a.numLayers(); ++j)
        {
            const int g = a.convWidth (j);
            total += convWeightCount (a.channels, g, a.kernelSizes[(size_t) j], true, a.groupsInput);
            total += convWeightCount (a.conditionSize, g, 1, false, a.groupsInputMixin);
            if (a.layer1x1Active)
                total += convWeightCount (a.bottleneck, a.channels, 1, true, a.layer1x1Groups);
            if (a.head1x1Active)
                total += convWeightCount (a.bottleneck, a.head1x1OutChannels, 1, true, a.head1x1Groups);
            for (int s = 0; s < numFilmSlots; ++s)
                if (a.films[(size_t) s].active)
                    total += convWeightCount (a.conditionSize, (a.films[(size_t) s].shift ? 2 : 1) * a.filmDim (s, j), 1,
                                              true, a.films[(size_t) s].groups);
        }
        total += convWeightCount (a.skipWidth(), a.headOutChannels, a.headKernelSize, a.headBias, 1);
    }
    if (head)
        for (size_t q = 0; q < head->kernelSizes.size(); ++q)
        {
            // The convolutions form a chain. With a stack output of 8, channels 4, out_channels 1
            // and two kernels the widths run 8 to 4, then 4 to 1; with one kernel it is 8 to 1
            // directly.
            const int in = q == 0 ? arrays.back().headOutChannels : head->channels;
            const int out = q + 1 == head->kernelSizes.size() ? head->outChannels : head->channels;
            total += convWeightCount (in, out, head->kernelSizes[q], true, 1);
        }
    // The extra one is the head scale that closes the weight list.
    return total + 1;
}

// Reads arrays.back(), so there must be at least one array; parse refuses an empty list.
int WaveNetConfig::outChannels() const noexcept
{
    return head ? head->outChannels : arrays.back().headOutChannels;
}

// Adds the reach of each convolution to the current sample. Three layers with kernel 3 and
// dilations 1, 2 and 4, with a head kernel of 1, give 1 + 2 + 4 + 8 = 15. The condition model's
// own needs are not included. The sum is 64-bit and capped so that the return cast cannot
// overflow.
int WaveNetConfig::prewarmWithoutCondition() const noexcept
{
    long long p = 1;
    for (const auto& a : arrays)
    {
        for (int j = 0; j < a.numLayers(); ++j)
            p += (long long) a.dilations[(size_t) j] * (a.kernelSizes[(size_t) j] - 1);
        p += a.headKernelSize - 1;
    }
    if (head)
        for (int k : head->kernelSizes)
            p += k - 1;
    return (int) std::min (p, 2147483647LL);
}

namespace
{
/** Copies one tensor's leading rows and columns (all taps), then its leading biases. */
void sliceTensor (WeightReader& from, std::vector<float>& to, int out, int in, int taps, bool bias, int newOut, int newIn)
{
    // Values lie row by row, then by input column, then by tap. Each one is read before the test,
    // because dropped values must still be consumed or the next tensor would start at the wrong
    // place. Cutting a 2 by 2, one-tap tensor with bias to 1 by 1 reads six values and keeps two:
    // the first weight and the first bias.
    for (int r = 0; r < out; ++r)
        for (int c = 0; c < in; ++c)
            for (int k = 0; k < taps; ++k)
            {
                const float v = from.next();
                if (r < newOut && c < newIn)
                    to.push_back (v);
            }
    if (bias)
        for (int r = 0; r < out; ++r)
        {
            const float v = from.next();
            if (r < newOut)
                to.push_back (v);
        }
}
} // namespace

// The channels list must hold one width per array. fullWeights must follow the layout that
// weightCount adds up, and slimWeights must be a different vector, since it is cleared while
// fullWeights is still to be read. A first pass sets the new widths and refuses unsupported
// shapes, so such a failure leaves slimWeights untouched.
WaveNetConfig WaveNetConfig::slimmed (const std::vector<int>& channels, const std::vector<float>& fullWeights,
                                      std::vector<float>& slimWeights) const
{
    // Works on a copy. Clearing slimmable here and allowedChannels below makes the result an
    // ordinary fixed-width config.
    WaveNetConfig s = *this;
    s.slimmable = false;
    for (size_t i = 0; i < arrays.size(); ++i)
    {
        const auto& a = arrays[i];
        auto& n = s.arrays[i];
        n.allowedChannels.clear();
        n.channels = channels[i];
        // The bottleneck shrinks in proportion, rounded down but at least 1: going from 16
        // channels to 6, a bottleneck of 8 becomes 3, and going to 4, a bottleneck of 2 becomes 1
        // instead of 0. Without the 1x1 convolution it must equal the channels, as parseArray
        // demands.
        n.bottleneck = a.layer1x1Active ? std::max (1, (int) ((long long) a.bottleneck * n.channels / a.channels)) : n.channels;
        // Keeps neighbouring arrays joined. With widths {6, 4}, array 1 takes an input of 6 and
        // array 0 gets a head output of 4. The outer input and the final output keep their full
        // size.
        n.inputSize = i == 0 ? a.inputSize : channels[i - 1];
        n.headOutChannels = i + 1 < arrays.size() ? channels[i + 1] : a.headOutChannels;
        // sliceTensor expects a value for every input column in every output row, which a grouped
        // convolution does not store.
        if (a.groupsInput != 1 || a.groupsInputMixin != 1 || a.layer1x1Groups != 1 || a.head1x1Groups != 1)
            fail ("SlimmableWavenet: groups_input > 1 not supported");
        for (const auto& f : a.films)
            if (f.active && f.groups != 1)
                fail ("SlimmableWavenet: FiLM groups > 1 not supported");
        if (a.headKernelSize != 1)
            fail ("SlimmableWavenet: head rechannel kernel_size must be 1 for slimming");
    }

    WeightReader reader (fullWeights.data(), fullWeights.size());
    slimWeights.clear();
    for (size_t i = 0; i < arrays.size(); ++i)
    {
        const auto& a = arrays[i];
        const auto& n = s.arrays[i];
        sliceTensor (reader, slimWeights, a.channels, a.inputSize, 1, false, n.channels, n.inputSize);
        for (int j = 0; j < a.numLayers(); ++j)
        {
            sliceTensor (reader, slimWeights, a.convWidth (j), a.channels, a.kernelSizes[(size_t) j], true, n.convWidth (j), n.channels);
            // The condition width is not slimmed, so all input columns are kept here and only
            // output rows are dropped.
            sliceTensor (reader, slimWeights, a.convWidth (j), a.conditionSize, 1, false, n.convWidth (j), n.conditionSize);
            if (a.layer1x1Active)
                sliceTensor (reader, slimWeights, a.channels, a.bottleneck, 1, true, n.channels, n.bottleneck);
            if (a.head1x1Active)
                sliceTensor (reader, slimWeights, a.head1x1OutChannels, a.bottleneck, 1, true, n.head1x1OutChannels, n.bottleneck);
            for (int f = 0; f < numFilmSlots; ++f)
                if (a.films[(size_t) f].active)
                {
                    const int mul = a.films[(size_t) f].shift ? 2 : 1;
                    sliceTensor (reader, slimWeights, mul * a.filmDim (f, j), a.conditionSize, 1, true, mul * n.filmDim (f, j),
                                 n.conditionSize);
                }
        }
        sliceTensor (reader, slimWeights, a.headOutChannels, a.skipWidth(), a.headKernelSize, a.headBias, n.headOutChannels,
                     n.skipWidth());
    }
    slimWeights.push_back (reader.next()); // head_scale
    return s;
}
} // namespace quillmark::nam
