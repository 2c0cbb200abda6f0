#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <vector>

namespace quillmark::nam
{
/** An element-wise activation of a capture network, parsed from its name or its
    {"type": NAME, ...parameters} object. Applied in place to planar signals. */
class Activation
{
public:
    enum class Kind
    {
        identity,
        tanh,
        hardTanh,
        fastTanh,
        relu,
        leakyRelu,
        prelu,
        sigmoid,
        silu,
        hardSwish,
        leakyHardTanh,
        softsign
    };

    Activation() = default;

    /** Throws on an unknown name or a value that is neither a string nor an object. */
    [[nodiscard]] static Activation parse (const nlohmann::json& config);

    /** Throws when a PReLU slope list does not have one slope per channel. */
    void checkChannels (int numChannels) const;

    /** data[c * stride + t] for c < numChannels, t < numFrames; audio thread. */
    void apply (float* data, std::ptrdiff_t stride, int numChannels, int numFrames) const noexcept;

    [[nodiscard]] Kind kind() const noexcept { return type; }
    /** The negative-side slope of LeakyReLU and single-slope PReLU. */
    [[nodiscard]] float negativeSlope() const noexcept { return slope; }
    [[nodiscard]] bool hasChannelSlopes() const noexcept { return ! slopes.empty(); }

private:
    Kind type = Kind::identity;
    float slope = 0.01f;
    std::vector<float> slopes;
    float minValue = -1.0f;
    float maxValue = 1.0f;
    float minSlope = 0.01f;
    float maxSlope = 0.01f;

    void applyRow (float* row, int numFrames, float channelSlope) const noexcept;
};
} // namespace quillmark::nam
