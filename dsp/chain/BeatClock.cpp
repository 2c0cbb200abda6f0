/*
 * Turns the host's tempo into a beat phase and numbered pulses. advance cuts each block at period
 * boundaries, so the tempo is constant within a step, and a beat that falls inside a step goes
 * into the ring with its sample time. The tempo is smoothed and published when a period fills,
 * which can take several blocks or happen many times in one.
 */
#include "dsp/chain/BeatClock.h"

#include <algorithm>
#include <cmath>

namespace meridian::dsp
{
// Phase and tempo restart, but the ring and the sample count run on, so pulse times do not jump
// back.
void BeatClock::prepare (double rateHz) noexcept
{
    const double r = rateHz > 0.0 ? rateHz : defaultRate;
    sampleRate.store (r, std::memory_order_relaxed);
    period.store (std::max (1, static_cast<int> (std::lround (0.005 * r))), std::memory_order_relaxed);
    bpm = defaultBpm;
    beat = 0.0;
    samplesInPeriod = 0;
    smoothedBpm.store (static_cast<float> (bpm), std::memory_order_relaxed);
    beatPhase.store (0.0f, std::memory_order_relaxed);
}

void BeatClock::advance (double hostBpm, int numSamples) noexcept
{
    const bool fromHost = std::isfinite (hostBpm) && hostBpm > 0.0;
    const double target = fromHost ? std::min (hostBpm, maxBpm) : defaultBpm;
    const double r = sampleRate.load (std::memory_order_relaxed);
    const int length = period.load (std::memory_order_relaxed);
    // At 48,000 Hz a period is 240 samples, so glide is 1 - exp (-0.1), about 0.095: from 120
    // towards 140 BPM the first period reaches about 121.9.
    const double glide = 1.0 - std::exp (-static_cast<double> (length) / (smoothingSeconds * r));
    const std::int64_t start = elapsed.load (std::memory_order_relaxed);

    int done = 0;
    while (done < numSamples)
    {
        const int step = std::min (numSamples - done, length - samplesInPeriod);
        const double perSample = bpm / (60.0 * r);
        double next = beat + step * perSample;
        while (next >= 1.0)
        {
            // The first sample of this step at which the beat reaches 1.
            const double offset = std::clamp (std::ceil ((1.0 - beat) / perSample) - 1.0, 0.0, step - 1.0);
            pulses.push ({ static_cast<double> (start + done) + offset, bpm }, fromHost);
            next -= 1.0;
            // Below 0, the beat still gives the distance to a second pulse from the step's start.
            beat -= 1.0;
        }
        beat = next;
        done += step;
        samplesInPeriod += step;
        if (samplesInPeriod >= length)
        {
            samplesInPeriod = 0;
            bpm += (target - bpm) * glide;
            smoothedBpm.store (static_cast<float> (bpm), std::memory_order_relaxed);
            beatPhase.store (static_cast<float> (beat), std::memory_order_relaxed);
            hostGiven.store (fromHost, std::memory_order_relaxed);
        }
    }
    elapsed.store (start + numSamples, std::memory_order_release);
}
} // namespace meridian::dsp
