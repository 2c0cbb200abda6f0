/*
 * Turns distances in pixels into whole tempo steps and keeps the remainder for the next call.
 */
#include "face/console/BpmDrag.h"

#include <algorithm>
#include <cmath>

namespace meridian::face
{
std::optional<int> BpmDrag::move (float upPixels, float currentBpm) noexcept
{
    if (! std::isfinite (upPixels) || ! std::isfinite (currentBpm))
        return std::nullopt;
    // From a rest of 0, 10 px gives 3.33: three steps now and 0.33 kept. The limits keep the cast
    // to int in range.
    rest = std::clamp (rest + upPixels / pixelsPerBpm, -1000.0f, 1000.0f);
    const auto steps = static_cast<int> (std::trunc (rest));
    if (steps == 0)
        return std::nullopt;
    rest -= static_cast<float> (steps);
    const auto from = static_cast<long> (std::lround (currentBpm)); // halves away from zero
    return static_cast<int> (std::clamp<long> (from + steps, slowestBpm, fastestBpm));
}
} // namespace meridian::face
