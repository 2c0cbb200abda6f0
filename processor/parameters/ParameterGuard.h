#pragma once

#include <atomic>
#include <cmath>

namespace meridian
{
/** Keeps one parameter's raw value finite: the chain runs `repair` at the start of every
    block (audio thread); a non-finite value becomes the last finite one or the edition default. */
struct ParameterGuard
{
    std::atomic<float>* value = nullptr;
    float fallback = 0.0f; // edition default in real units
    bool keepLast = false;
    float lastGood = 0.0f;

    void repair() noexcept
    {
        const float v = value->load (std::memory_order_relaxed);
        if (! std::isfinite (v))
            value->store (keepLast ? lastGood : fallback, std::memory_order_relaxed);
        else if (keepLast)
            lastGood = v;
    }
};
} // namespace meridian
