/*
 * Parses an activation function from a model's JSON and applies it in place to rows of channel
 * samples. parse sets the kind and its parameters; checkChannels must then accept the channel
 * count before apply runs, because apply indexes the per-channel slopes without a bounds check.
 * apply runs over the block in one pass or row by row, and applyRow does the arithmetic, with tanh
 * and sigmoid taken from the active kernels.
 */
#include "capture/nam/Activation.h"

#include "capture/nam/kernels/Kernels.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace quillmark::nam
{
namespace
{
// An absent or non-number member gives the fallback. The finiteness test follows the narrowing to
// float on purpose: 1e300 is a finite double but becomes infinity as a float, and throws.
float optionalNumber (const nlohmann::json& object, const char* key, float fallback)
{
    const auto found = object.find (key);
    if (found == object.end() || ! found->is_number())
        return fallback;
    const auto value = (float) found->get<double>();
    if (! std::isfinite (value))
        throw std::runtime_error (std::string ("Activation parameter '") + key + "' is not finite");
    return value;
}

// A rational approximation of tanh that needs no exponential. The denominator is at least 2.445,
// so it never divides by zero. The result is not clamped to 1: for large inputs the leading terms
// approach a ratio of about 1.008.
float fastTanh (float x) noexcept
{
    const float ax = std::fabs (x);
    const float x2 = x * x;
    return (x * (2.45550750702956f + 2.45550750702956f * ax + (0.893229853513558f + 0.821226666969744f * ax) * x2))
           / (2.44506634652299f + (2.44506634652299f + x2) * std::fabs (x + 0.814642734961073f * x * ax));
}
} // namespace

Activation Activation::parse (const nlohmann::json& config)
{
    std::string name;
    if (config.is_string())
        name = config.get<std::string>();
    else if (config.is_object())
    {
        const auto typeKey = config.find ("type");
        if (typeKey == config.end() || ! typeKey->is_string())
            throw std::runtime_error ("Invalid activation config: object without a \"type\" string");
        name = typeKey->get<std::string>();
    }
    else
        throw std::runtime_error ("Invalid activation config: expected string or object");

    Activation a;
    // A bare name gets an empty object, so the parameter reads below fall back to their defaults.
    const nlohmann::json params = config.is_object() ? config : nlohmann::json::object();
    if (name == "Tanh")
        a.type = Kind::tanh;
    else if (name == "Hardtanh")
        a.type = Kind::hardTanh;
    else if (name == "Fasttanh")
        a.type = Kind::fastTanh;
    else if (name == "ReLU")
        a.type = Kind::relu;
    else if (name == "LeakyReLU")
    {
        a.type = Kind::leakyRelu;
        a.slope = optionalNumber (params, "negative_slope", 0.01f);
    }
    else if (name == "PReLU")
    {
        a.type = Kind::prelu;
        const auto single = params.find ("negative_slope");
        const auto list = params.find ("negative_slopes");
        // A numeric "negative_slope" wins over the list when both are present. With neither, slope
        // keeps its member default.
        if (single != params.end() && single->is_number())
            a.slope = optionalNumber (params, "negative_slope", 0.01f);
        else if (list != params.end() && list->is_array())
        {
            for (const auto& s : *list)
            {
                if (! s.is_number() || ! std::isfinite ((float) s.get<double>()))
                    throw std::runtime_error ("PReLU negative_slopes must be finite numbers");
                a.slopes.push_back ((float) s.get<double>());
            }
            if (a.slopes.empty())
                throw std::runtime_error ("PReLU negative_slopes is empty");
        }
    }
    else if (name == "Sigmoid")
        a.type = Kind::sigmoid;
    else if (name == "SiLU")
        a.type = Kind::silu;
    else if (name == "Hardswish")
        a.type = Kind::hardSwish;
    else if (name == "LeakyHardtanh" || name == "LeakyHardTanh")
    {
        a.type = Kind::leakyHardTanh;
        a.minValue = optionalNumber (params, "min_val", -1.0f);
        a.maxValue = optionalNumber (params, "max_val", 1.0f);
        a.minSlope = optionalNumber (params, "min_slope", 0.01f);
        a.maxSlope = optionalNumber (params, "max_slope", 0.01f);
    }
    else if (name == "Softsign")
        a.type = Kind::softsign;
    else
        throw std::runtime_error ("Unknown activation type: " + name);
    return a;
}

// An empty slopes list means one slope shared by all channels, which fits any count; 8 slopes for
// 16 channels throw. The check lives here because apply is noexcept and could not report it.
void Activation::checkChannels (int numChannels) const
{
    if (type == Kind::prelu && ! slopes.empty() && (int) slopes.size() != numChannels)
        throw std::runtime_error ("PReLU has " + std::to_string (slopes.size()) + " slopes for "
                                  + std::to_string (numChannels) + " channels");
}

void Activation::apply (float* data, std::ptrdiff_t stride, int numChannels, int numFrames) const noexcept
{
    if (type == Kind::identity)
        return;
    // With stride equal to numFrames the rows touch, so 4 channels of 64 frames run as one row of
    // 256. Per-channel slopes rule this out, since one pass carries a single slope.
    if (stride == numFrames && slopes.empty())
    {
        applyRow (data, numChannels * numFrames, slope);
        return;
    }
    // Channel c starts at c * stride; samples between the end of a row and the next one are left
    // alone.
    for (int c = 0; c < numChannels; ++c)
        applyRow (data + c * stride, numFrames, slopes.empty() ? slope : slopes[(size_t) c]);
}

void Activation::applyRow (float* row, int n, float channelSlope) const noexcept
{
    const auto& k = kernels::active();
    switch (type)
    {
        case Kind::identity: break;
        case Kind::tanh: k.tanhInPlace (row, n); break;
        case Kind::hardTanh:
            for (int i = 0; i < n; ++i)
                row[i] = std::min (std::max (row[i], -1.0f), 1.0f);
            break;
        case Kind::fastTanh:
            for (int i = 0; i < n; ++i)
                row[i] = fastTanh (row[i]);
            break;
        case Kind::relu:
            for (int i = 0; i < n; ++i)
                row[i] = row[i] > 0.0f ? row[i] : 0.0f;
            break;
        // Both kinds differ only in where the slope comes from, and apply has already chosen it.
        case Kind::leakyRelu:
        case Kind::prelu:
            for (int i = 0; i < n; ++i)
                row[i] = row[i] > 0.0f ? row[i] : channelSlope * row[i];
            break;
        case Kind::sigmoid: k.sigmoidInPlace (row, n); break;
        case Kind::silu:
        {
            // SiLU is x times sigmoid(x), and the kernel overwrites its input, so the sigmoid runs
            // on a copy. A fixed stack buffer avoids allocating: n = 150 is done as 64, 64 and 22.
            constexpr int chunk = 64;
            float gate[chunk];
            for (int start = 0; start < n; start += chunk)
            {
                const int m = std::min (chunk, n - start);
                std::copy (row + start, row + start + m, gate);
                k.sigmoidInPlace (gate, m);
                for (int i = 0; i < m; ++i)
                    row[start + i] *= gate[i];
            }
            break;
        }
        case Kind::hardSwish:
            // Gives 0 at or below -3 and x itself from 3 upwards; in between, x = 1 gives 1 * 4 /
            // 6, about 0.667.
            for (int i = 0; i < n; ++i)
                row[i] = row[i] * std::min (std::max (row[i] + 3.0f, 0.0f), 6.0f) * (1.0f / 6.0f);
            break;
        case Kind::leakyHardTanh:
            for (int i = 0; i < n; ++i)
            {
                const float x = row[i];
                // Past a limit the curve goes on from that limit with its own slope, so there is
                // no jump: with the parse defaults, x = 3 gives (3 - 1) * 0.01 + 1 = 1.02.
                row[i] = x < minValue ? (x - minValue) * minSlope + minValue
                                      : (x > maxValue ? (x - maxValue) * maxSlope + maxValue : x);
            }
            break;
        case Kind::softsign:
            for (int i = 0; i < n; ++i)
                row[i] = row[i] / (1.0f + std::fabs (row[i]));
            break;
    }
}

} // namespace quillmark::nam
