/*
 * Sums input channels into three outputs through a matrix of weights. The owner stores a packed
 * routing word in one atomic; route compares it in each block with the routing last applied, and
 * on a change setRouting rewrites the targets, towards which the weights move in equal steps per
 * sample. Spans keep the loops to the inputs in use, and when the glide count runs out route
 * copies the targets over the weights.
 */
#include "dsp/chain/InputRouter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace meridian::dsp
{
inputRouter::inputRouter() noexcept { prepare (StageSpec { 48000.0, 0, maxInputs }, ~std::uint64_t { 0 }); }

void inputRouter::prepare (const StageSpec& spec, std::uint64_t mask) noexcept
{
    const double sampleRate = spec.sampleRate;
    for (int i = 0; i < maxInputs; ++i)
    {
        const std::uint64_t bit = std::uint64_t { 1 } << i;
        // Channels are packed: an existing input gets the number of existing inputs below it. With
        // the binary mask 1011, inputs 0, 1 and 3 get channels 0, 1 and 2, input 2 gets -1, and
        // channelSpan becomes 4.
        channelIndex[static_cast<std::size_t> (i)] = (mask & bit) != 0 ? std::popcount (mask & (bit - 1)) : -1;
    }
    channelSpan = maxInputs - std::countl_zero (mask);
    for (auto& p : peaks)
        p.store (0.0f, std::memory_order_relaxed);
    glideStep = static_cast<float> (1.0 / (0.02 * std::max (sampleRate, 1.0)));
    // Needs the new glideStep, from which setRouting works out its length. The lines after it
    // cancel the glide, so playback starts at the target weights.
    applyRoutingWord (routing.load (std::memory_order_relaxed));
    gains = targets;
    weightSpan = targetSpan;
    glideLeft = 0;
}

void inputRouter::applyRoutingWord (std::uint32_t word) noexcept
{
    (void) setRouting (static_cast<int> ((word >> 16) & 0xff), static_cast<int> ((word >> 8) & 0xff),
                       static_cast<int> (word & 0xff));
}

int inputRouter::setRouting (int mode, int first, int second) noexcept
{
    appliedMode = mode;
    appliedFirst = first;
    appliedSecond = second;
    for (auto& row : targets)
        row.fill (0.0f);
    // An index out of range, such as noInput (64), gets no weight and so adds nothing.
    const bool firstValid = first >= 0 && first < maxInputs;
    const bool secondValid = second >= 0 && second < maxInputs;
    if (mode == modeSeparate)
    {
        if (firstValid)
            targets[0][static_cast<std::size_t> (first)] = 1.0f;
        if (secondValid)
            targets[1][static_cast<std::size_t> (second)] = 1.0f;
    }
    else if (mode == modeBoth)
    {
        // Half each keeps the sum of two full-scale inputs within full scale. The same input
        // chosen twice stays at 0.5, as the weight is set and not added.
        for (auto& row : targets)
        {
            if (firstValid)
                row[static_cast<std::size_t> (first)] = 0.5f;
            if (secondValid)
                row[static_cast<std::size_t> (second)] = 0.5f;
        }
    }
    else if (firstValid)
    {
        for (auto& row : targets)
            row[static_cast<std::size_t> (first)] = 1.0f;
    }
    targetSpan = 0;
    for (const auto& row : targets)
        for (int i = targetSpan; i < maxInputs; ++i)
            if (row[static_cast<std::size_t> (i)] > 0.0f)
                targetSpan = i + 1;
    weightSpan = std::max (weightSpan, targetSpan); // the old weights glide out
    const int length = static_cast<int> (std::ceil (1.0f / glideStep));
    // Outlasts a full glide from 0 to 1 by two samples, so the weights have landed when route
    // copies the targets over them.
    glideLeft = length + 2;
    return length;
}

void inputRouter::stepWeight (float& weight, float goal, int steps) const noexcept
{
    const float reach = glideStep * static_cast<float> (steps);
    // The clamp lands a weight exactly on its goal, which route's equality test for a settled
    // weight relies on.
    weight = weight < goal ? std::min (goal, weight + reach) : std::max (goal, weight - reach);
}

void inputRouter::route (const float* const* inputs, int inputCount, float* const* outputPointers, int outputCount, int n) noexcept
{
    if (n < 1)
        return;

    for (int i = 0; i < channelSpan; ++i)
    {
        const int c = channelIndex[static_cast<std::size_t> (i)];
        if (c < 0 || c >= inputCount || inputs == nullptr || inputs[c] == nullptr)
            continue;
        float largest = 0.0f;
        for (int k = 0; k < n; ++k)
            largest = std::max (largest, std::abs (inputs[c][k]));
        auto& peak = peaks[static_cast<std::size_t> (i)];
        float seen = peak.load (std::memory_order_relaxed);
        while (largest > seen && ! peak.compare_exchange_weak (seen, largest, std::memory_order_relaxed))
        {
        }
    }

    const std::uint32_t word = routing.load (std::memory_order_relaxed);
    const int mode = static_cast<int> ((word >> 16) & 0xff);
    const int first = static_cast<int> ((word >> 8) & 0xff);
    const int second = static_cast<int> (word & 0xff);
    // The second input counts only in the modes that use it; otherwise changing it would start a
    // needless glide.
    if (mode != appliedMode || first != appliedFirst
        || (second != appliedSecond && (mode == modeBoth || mode == modeSeparate)))
        (void) setRouting (mode, first, second);

    float* out[outputs] {};
    if (outputPointers != nullptr && outputCount >= 1)
        out[0] = outputPointers[0];
    if (outputPointers != nullptr && outputCount >= 2)
        out[1] = outputPointers[1];
    // The third output takes the first non-null pointer from index 2 on; the copy at the end of
    // route serves the others.
    for (int k = 2; outputPointers != nullptr && k < outputCount && out[2] == nullptr; ++k)
        out[2] = outputPointers[k];

    for (int o = 0; o < outputs; ++o)
    {
        auto& g = gains[static_cast<std::size_t> (o)];
        const auto& t = targets[static_cast<std::size_t> (o)];
        // Clearing comes before the inputs are read, so an input buffer must not double as an
        // output.
        if (out[o] != nullptr)
            std::fill_n (out[o], n, 0.0f);
        for (int i = 0; i < weightSpan; ++i)
        {
            float& weight = g[static_cast<std::size_t> (i)];
            const float goal = t[static_cast<std::size_t> (i)];
            if (! (weight > 0.0f || goal > 0.0f))
                continue;
            const int c = channelIndex[static_cast<std::size_t> (i)];
            const float* in = (c >= 0 && c < inputCount && inputs != nullptr) ? inputs[c] : nullptr;
            if (out[o] == nullptr || in == nullptr)
            {
                // With no buffer to read or write, the weight moves n steps at once and stays in
                // time with the others.
                stepWeight (weight, goal, n);
                continue;
            }
            float* y = out[o];
            if (weight == goal)
            {
                for (int k = 0; k < n; ++k)
                    y[k] += in[k] * weight;
                continue;
            }
            for (int k = 0; k < n; ++k)
            {
                y[k] += in[k] * weight;
                stepWeight (weight, goal, 1);
            }
        }
    }

    for (int k = 0; outputPointers != nullptr && k < outputCount; ++k)
        if (outputPointers[k] != nullptr && outputPointers[k] != out[2] && k >= 2 && out[2] != nullptr)
            std::memcpy (outputPointers[k], out[2], sizeof (float) * static_cast<std::size_t> (n));

    glideLeft -= n;
    if (glideLeft <= 0)
    {
        glideLeft = 0;
        gains = targets;
        weightSpan = targetSpan;
    }
}
} // namespace meridian::dsp
