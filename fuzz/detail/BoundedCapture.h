#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace vesper::fuzz
{
/** Tells whether a capture is small enough that its output for a finite input must be finite.
    Huge finite weights overflow legitimately (to inf, and then inf - inf or 0 * inf give NaN), so
    the targets check finiteness only for captures whose weights and fractional parameters (slopes,
    scales) sum to at most 64 in magnitude, which bounds any chain of layers by e^64, and whose
    declared loudness (a gain of up to 10^(loudness / 20)) lies within 150 dB. */
class BoundedCapture
{
public:
    /** A capture as JSON; with `tensors` (a packed capture) the "weights" are tensor indices. */
    [[nodiscard]] static bool holds (const nlohmann::json& capture, const std::vector<std::vector<float>>* tensors = nullptr)
    {
        BoundedCapture check;
        if (tensors != nullptr)
            for (const auto& tensor : *tensors)
                for (const float weight : tensor)
                    check.spend (weight);
        check.visit (capture, {}, tensors != nullptr);
        return check.isBounded && check.spent <= budget;
    }

private:
    static constexpr double budget = 64.0;
    static constexpr double largestLoudnessDb = 150.0;

    static bool isScaleKey (const std::string& key)
    {
        return key.find ("slope") != std::string::npos || key.find ("scale") != std::string::npos;
    }

    void spend (double value)
    {
        if (! std::isfinite (value))
            isBounded = false;
        else
            spent += std::abs (value);
    }

    void visit (const nlohmann::json& value, const std::string& key, bool weightsAreIndices)
    {
        if (value.is_object())
        {
            for (const auto& [name, member] : value.items())
            {
                if (name == "metadata")
                    checkLevels (member);
                else if (name == "sample_rate" || (name == "weights" && weightsAreIndices))
                    continue;
                else if (name == "weights")
                    spendAll (member);
                else
                    visit (member, name, weightsAreIndices);
            }
        }
        else if (value.is_array())
        {
            for (const auto& element : value)
                visit (element, key, weightsAreIndices);
        }
        else if (value.is_number_float() || (value.is_number() && isScaleKey (key)))
        {
            spend (value.get<double>());
        }
    }

    void spendAll (const nlohmann::json& weights)
    {
        if (weights.is_array())
            for (const auto& weight : weights)
                if (weight.is_number())
                    spend (weight.get<double>());
    }

    void checkLevels (const nlohmann::json& metadata)
    {
        if (! metadata.is_object())
            return;
        const auto loudness = metadata.find ("loudness");
        if (loudness != metadata.end() && loudness->is_number() && ! (std::abs (loudness->get<double>()) <= largestLoudnessDb))
            isBounded = false;
    }

    double spent = 0.0;
    bool isBounded = true;
};
} // namespace vesper::fuzz
