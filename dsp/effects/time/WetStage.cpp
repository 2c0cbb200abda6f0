/*
 * Sets up wet effects and turns per-sample wet peaks into timed level records. The ring's count
 * gathers the largest peak over a period and passes it to write, which publishes it to the reading
 * thread through atomics. The prepare methods derive their values from the stage spec, so they
 * must run again when the sample rate or block size changes.
 */
#include "dsp/effects/time/WetStage.h"

namespace meridian::dsp
{
void WetMeterRing::prepare (const StageSpec& spec) noexcept
{
    const double sampleRate = spec.sampleRate;
    // A period is 10 ms: 44100 Hz gives 441 samples.
    period = sampleRate > 0.0 ? std::max (1, static_cast<int> (std::lround (0.01 * sampleRate))) : 480;
    writeCount.store (0, std::memory_order_relaxed);
    sampleCount = 0;
    runningPeak = 0.0f;
    lastRecorded = false;
}

void WetMeterRing::write (float peak, bool continuous) noexcept
{
    // Only the writer changes this counter, so its own read needs no ordering.
    const auto count = writeCount.load (std::memory_order_relaxed);
    auto& r = records[count % capacity];
    r.sequence.store (0, std::memory_order_release);
    r.peak.store (peak, std::memory_order_relaxed);
    r.continuous.store (continuous ? 1u : 0u, std::memory_order_relaxed);
    r.sequence.store (count + 1, std::memory_order_release);
    writeCount.store (count + 1, std::memory_order_release);
}

void WetMeterRing::count (float samplePeak, bool allowed) noexcept
{
    runningPeak = std::max (runningPeak, samplePeak);
    if (++sampleCount < period)
        return;
    sampleCount = 0;
    if (allowed)
    {
        // lastRecorded still describes the previous period here, so the first record after a gap
        // is marked not continuous.
        write (runningPeak, lastRecorded);
        lastRecorded = true;
    }
    else
    {
        lastRecorded = false;
    }
    runningPeak = 0.0f;
}

void WetStage::prepare (const StageSpec& spec, bool engineReady, bool presentNow) noexcept
{
    const double sampleRate = spec.sampleRate;
    prepared = engineReady;
    // At 48 kHz a full fade takes 720 samples.
    fadeStep = static_cast<float> (1.0 / (0.015 * sampleRate));
    fadeLevel = presentNow ? 1.0f : 0.0f;
    // The cap keeps the corner below half the sample rate; it takes effect under about 667 Hz.
    const double f = std::min (300.0, 0.45 * sampleRate);
    const double w = 2.0 * dspmath::pi * f / sampleRate;
    // sin (w) / (2Q) with Q = 1/sqrt (2), the Butterworth response without a resonant peak.
    const double alpha = std::sin (w) / std::sqrt (2.0);
    const double cw = std::cos (w);
    for (auto& hp : highPass)
    {
        hp.b0 = hp.b2 = (1.0 + cw) / 2.0 / (1.0 + alpha);
        hp.b1 = -(1.0 + cw) / (1.0 + alpha);
        hp.a1 = -2.0 * cw / (1.0 + alpha);
        hp.a2 = (1.0 - alpha) / (1.0 + alpha);
        hp.s1 = hp.s2 = 0.0;
    }
}

void WetRack::prepare (const StageSpec& spec)
{
    blockSize = std::max (1, spec.maxBlockSize);
    channels = spec.numChannels >= 2 ? 2 : 1;
    for (auto& d : dry)
        d.assign (static_cast<size_t> (blockSize), 0.0f);
}
} // namespace meridian::dsp
