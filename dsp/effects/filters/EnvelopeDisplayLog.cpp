#include "dsp/effects/filters/EnvelopeDisplayLog.h"

#include <algorithm>
#include <cmath>

namespace meridian::dsp
{
void EnvelopeDisplayLog::prepare (double sampleRate) noexcept
{
    period = std::max (1, static_cast<int> (std::lround (0.005 * sampleRate)));
    position = 0;
}

void EnvelopeDisplayLog::advance (int numSamples, float cornerHz) noexcept
{
    if (! (std::isfinite (cornerHz) && cornerHz > 0.0f) || numSamples <= 0)
        return;
    position += numSamples;
    while (position >= period)
    {
        position -= period;
        if (last > 0.0f && std::abs (std::log2 (cornerHz / last)) < 0.001f)
        {
            repeats = std::min (repeats + 1, 49);
            if (repeats > 48)
                continue;
        }
        else
        {
            repeats = 0;
        }
        log (cornerHz);
    }
}

void EnvelopeDisplayLog::log (float cornerHz) noexcept
{
    last = cornerHz;
    const int at = index.load (std::memory_order_relaxed);
    auto& entry = ring[static_cast<std::size_t> (at % ringSize)];
    entry.stamp.store (0, std::memory_order_release);
    entry.corner.store (cornerHz, std::memory_order_relaxed);
    entry.stamp.store (at + 1, std::memory_order_release);
    index.store (at + 1 < (1 << 30) ? at + 1 : ringSize, std::memory_order_release); // wraps on a ring boundary
}
} // namespace meridian::dsp
