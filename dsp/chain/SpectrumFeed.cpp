#include "dsp/chain/SpectrumFeed.h"

#include <algorithm>
#include <cmath>

namespace meridian::dsp
{
void SpectrumFeed::prepare (const StageSpec& spec) noexcept
{
    const double sampleRate = spec.sampleRate;
    ring.fill (0.0f);
    position = 0;
    lastSnapshotAt = 0;
    lastExponent = -1;
    cadence = std::max (1, static_cast<int> (std::lround (std::max (sampleRate, 8000.0) / 30.0)));
    ready.store (false);
}

void SpectrumFeed::push (const float* samples, int n, int exponent) noexcept
{
    for (int i = 0; i < n; ++i)
        ring[static_cast<std::size_t> ((position + static_cast<std::uint64_t> (i)) % ringSize)] = samples != nullptr ? samples[i] : 0.0f;
    if (n > 0)
        position += static_cast<std::uint64_t> (n);

    const int k = std::clamp (exponent, 0, maxExponent);
    const auto size = static_cast<std::uint64_t> (1) << k;
    const auto since = position - lastSnapshotAt;
    if (position < size || ready.load (std::memory_order_acquire))
        return;
    if (k == lastExponent && since < static_cast<std::uint64_t> (cadence))
        return;
    for (std::uint64_t i = 0; i < size; ++i)
        snapshot[static_cast<std::size_t> (i)] = ring[static_cast<std::size_t> ((position - size + i) % ringSize)];
    snapshotSize.store (static_cast<int> (size), std::memory_order_relaxed);
    snapshotExponent.store (k, std::memory_order_relaxed);
    samplesBetween.store (static_cast<int> (std::min<std::uint64_t> (since, ringSize)), std::memory_order_relaxed);
    lastSnapshotAt = position;
    lastExponent = k;
    ready.store (true, std::memory_order_release);
}
} // namespace meridian::dsp
