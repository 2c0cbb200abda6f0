#pragma once

#include <cmath>

namespace meridian::face
{
/** A damped spring stepped once per 60 Hz tick with a fixed step of 1/60 s, whatever the real
    tick interval. It snaps to its target and reports rest once close and slow enough. */
struct Spring
{
    float value = 0.0f;
    float target = 0.0f;
    float velocity = 0.0f;
    float stiffness = 0.0f;
    float damping = 0.0f;

    static constexpr float stepsPerSecond = 60.0f;

    /** One step; returns true while the spring still moves (false once it has snapped to rest). */
    bool step() noexcept
    {
        velocity += ((target - value) * stiffness - damping * velocity) / stepsPerSecond;
        value += velocity / stepsPerSecond;
        if (atRest())
        {
            value = target;
            velocity = 0.0f;
            return false;
        }
        return true;
    }

    bool atRest() const noexcept { return std::abs (target - value) < 0.0001f && std::abs (velocity) < 0.001f; }

    /** Jumps to v with no motion. */
    void snapTo (float v) noexcept { value = target = v; velocity = 0.0f; }
};
} // namespace meridian::face
