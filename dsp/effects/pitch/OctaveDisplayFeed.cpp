/*
 * Averages groups of samples into points and stores the dry signal and the difference made by
 * processing in two rings that share one write index. Partial groups carry over between add calls.
 */
#include "dsp/effects/pitch/OctaveDisplayFeed.h"

#include <algorithm>
#include <cmath>

namespace meridian::dsp
{
void OctaveDisplayFeed::prepare (const StageSpec& spec) noexcept
{
    const double sampleRate = spec.sampleRate;
    const double fs = sampleRate > 0.0 ? sampleRate : 48000.0;
    // 44100 Hz gives 1, 96000 gives 2 and 192000 gives 4; the small subtraction stops rounding
    // error from adding one.
    factor = std::max (1, static_cast<int> (std::ceil (fs / 48000.0 - 1e-9)));
    rate = fs / factor;
    quietPoints = std::max (1, static_cast<int> (std::floor (0.25 * fs / factor + 0.5)));
    // Starts past the limit, so silence before the first sound is not written.
    quietCounter = quietPoints + 1;
    counted = 0;
    drySum = octaveSum = 0.0;
    dryRing.fill (0.0f);
    octaveRing.fill (0.0f);
    index.store (0, std::memory_order_release);
}

void OctaveDisplayFeed::add (const float* dry, const float* processed, int numSamples) noexcept
{
    if (dry == nullptr || processed == nullptr)
        return;
    int w = index.load (std::memory_order_relaxed);
    for (int i = 0; i < numSamples; ++i)
    {
        drySum += dry[i];
        octaveSum += static_cast<double> (processed[i]) - dry[i];
        if (++counted < factor)
            continue;
        const auto dryMean = static_cast<float> (drySum / factor);
        const auto octaveMean = static_cast<float> (octaveSum / factor);
        counted = 0;
        drySum = octaveSum = 0.0;
        // The cap stops the counter one past the limit, and one loud point in either trace resumes
        // writing.
        quietCounter = (std::abs (dryMean) < 1e-4f && std::abs (octaveMean) < 1e-4f) ? std::min (quietCounter, quietPoints) + 1 : 0;
        if (quietCounter <= quietPoints)
        {
            dryRing[static_cast<size_t> (w)] = dryMean;
            octaveRing[static_cast<size_t> (w)] = octaveMean;
            w = (w + 1) % ringSize;
        }
    }
    // Stored after the points, so a reader that acquires this index also sees them.
    index.store (w, std::memory_order_release);
}
} // namespace meridian::dsp
