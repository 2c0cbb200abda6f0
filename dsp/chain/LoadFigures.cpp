/*
 * Turns the stage times of each block into percentages of the time the block lasts. update keeps a
 * slow average and a peak per stage, counts blocks whose total exceeds their duration, and gathers
 * the worst total of several blocks into a history ring. A separate smoothed figure comes from the
 * wall time its caller passes in.
 */
#include "dsp/chain/LoadFigures.h"

#include <algorithm>
#include <cmath>

namespace meridian::dsp
{
void LoadFigures::update (const StageClock& clock, int numSamples, double sampleRate, double wallSeconds) noexcept
{
    constexpr auto relaxed = std::memory_order_relaxed;
    if (sampleRate > 0.0 && numSamples > 0)
    {
        // 480 samples at 48,000 Hz last 10,000,000 ns, so a stage that took 2,500,000 ns has a
        // load of 25, which moves an average of 0 to 2.
        const double blockNanos = numSamples / sampleRate * 1e9;
        for (int k = 0; k < timingSlotCount; ++k)
        {
            const auto load = static_cast<float> (clock.get (k) / blockNanos * 100.0);
            auto& average = stageLoadAverage[static_cast<std::size_t> (k)];
            const float a = average.load (relaxed);
            average.store (a + (load - a) * 0.08f, relaxed);
            auto& peak = stageLoadPeak[static_cast<std::size_t> (k)];
            peak.store (std::max (peak.load (relaxed), load), relaxed);
        }
        if (clock.get (slotTotal) > blockNanos)
            overrunCount.fetch_add (1);

        historyPeak = std::max (historyPeak, static_cast<float> (clock.get (slotTotal) / blockNanos * 100.0));
        historySamples += numSamples;
        // Entries close at block ends: at 48,000 Hz the limit is 1600 samples, so blocks of 512
        // close one after four, at 2048.
        if (historySamples >= static_cast<int> (std::lround (sampleRate / 30.0)))
        {
            const int next = (loadHistoryIndex.load (relaxed) + 1) % historyLength;
            loadHistory[static_cast<std::size_t> (next)].store (historyPeak, relaxed);
            loadHistoryIndex.store (next, relaxed);
            historyPeak = 0.0f;
            historySamples = 0;
        }
    }
    const double blockSeconds = numSamples / std::max (sampleRate, 1.0);
    if (blockSeconds > 0.0)
        blockLoad.store (static_cast<float> (0.9 * blockLoad.load (relaxed) + 0.1 * (wallSeconds / blockSeconds * 100.0)), relaxed);
}

void LoadFigures::reset() noexcept
{
    for (auto& v : stageLoadAverage)
        v.store (0.0f);
    for (auto& v : stageLoadPeak)
        v.store (0.0f);
    for (auto& v : loadHistory)
        v.store (0.0f);
    overrunCount.store (0);
    loadHistoryIndex.store (0);
    blockLoad.store (0.0f);
    historyPeak = 0.0f;
    historySamples = 0;
}

// Averages, the block load and the ring's write position stay, unlike in reset.
void LoadFigures::clearPeaks() noexcept
{
    for (auto& v : stageLoadPeak)
        (void) v.exchange (0.0f);
    for (auto& v : loadHistory)
        (void) v.exchange (0.0f);
    (void) overrunCount.exchange (0);
}
} // namespace meridian::dsp
