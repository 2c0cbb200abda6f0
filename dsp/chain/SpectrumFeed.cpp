#include "dsp/chain/SpectrumFeed.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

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
    // The block into the ring in up to two pieces around its wrap; a block longer than the ring
    // leaves its last ringSize samples.
    for (int done = 0; done < n;)
    {
        const auto at = static_cast<std::size_t> ((position + static_cast<std::uint64_t> (done)) % ringSize);
        const int piece = std::min (n - done, static_cast<int> (ringSize - at));
        if (samples != nullptr)
            std::copy (samples + done, samples + done + piece, ring.begin() + static_cast<std::ptrdiff_t> (at));
        else
            std::fill (ring.begin() + static_cast<std::ptrdiff_t> (at), ring.begin() + static_cast<std::ptrdiff_t> (at + static_cast<std::size_t> (piece)), 0.0f);
        done += piece;
    }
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
