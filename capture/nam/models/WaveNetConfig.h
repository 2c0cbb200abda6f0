#pragma once

#include "capture/nam/Activation.h"

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <vector>

namespace quillmark::nam
{
/** One feature-wise modulation point of a WaveNet layer. */
struct FilmParams
{
    bool active = false;
    bool shift = true;
    int groups = 1;
};

enum class GatingMode
{
    none,
    gated,
    blended
};

/** FiLM points in weight order. */
enum FilmSlot
{
    convPreFilm,
    convPostFilm,
    inputMixinPreFilm,
    inputMixinPostFilm,
    activationPreFilm,
    activationPostFilm,
    layer1x1PostFilm,
    head1x1PostFilm,
    numFilmSlots
};

struct LayerArrayConfig
{
    int inputSize = 1;
    int conditionSize = 1;
    int channels = 1;
    int bottleneck = 1;
    std::vector<int> dilations;
    std::vector<int> kernelSizes;
    std::vector<Activation> activations;
    std::vector<GatingMode> gatingModes;
    std::vector<Activation> secondaryActivations;
    int headOutChannels = 1;
    int headKernelSize = 1;
    bool headBias = false;
    int groupsInput = 1;
    int groupsInputMixin = 1;
    bool layer1x1Active = true;
    int layer1x1Groups = 1;
    bool head1x1Active = false;
    int head1x1OutChannels = 1;
    int head1x1Groups = 1;
    std::array<FilmParams, numFilmSlots> films {};
    /** Channel counts this array may be slimmed to (empty: not slimmable). */
    std::vector<int> allowedChannels;
    bool hasUnsupportedSlimming = false;
    std::string slimmingMethod;

    [[nodiscard]] int numLayers() const noexcept { return (int) dilations.size(); }
    /** Width of the convolution output of layer j: 2B when gated or blended, else B. */
    [[nodiscard]] int convWidth (int layer) const noexcept;
    /** Width of each layer's skip output. */
    [[nodiscard]] int skipWidth() const noexcept { return head1x1Active ? head1x1OutChannels : bottleneck; }
    [[nodiscard]] int filmDim (int slot, int layer) const noexcept;
};

struct PostHeadConfig
{
    int channels = 1;
    int outChannels = 1;
    std::vector<int> kernelSizes;
    Activation activation;
};

struct WaveNetConfig
{
    std::vector<LayerArrayConfig> arrays;
    std::optional<PostHeadConfig> head;
    int inChannels = 1;
    /** The condition model's JSON node, built by the loader. */
    std::optional<nlohmann::json> conditionDsp;
    bool slimmable = false;

    /** Reads and checks the structure; throws naming the first fault. */
    [[nodiscard]] static WaveNetConfig parse (const nlohmann::json& config);

    /** Numbers the weight list must hold, head_scale included. */
    [[nodiscard]] long long weightCount() const noexcept;
    [[nodiscard]] int outChannels() const noexcept;
    /** Receptive field of the arrays and the post head (without the condition model), plus 1. */
    [[nodiscard]] int prewarmWithoutCondition() const noexcept;

    /** The network with array i slimmed to channels[i] (arrays that are not slimmable keep theirs),
        and its weights cut from the full list (leading rows and columns of every tensor). */
    [[nodiscard]] WaveNetConfig slimmed (const std::vector<int>& channels, const std::vector<float>& fullWeights,
                                         std::vector<float>& slimWeights) const;
};
} // namespace quillmark::nam
