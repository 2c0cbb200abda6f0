#pragma once

#include "dsp/effects/plumbing/StageSpec.h"
#include "dsp/math/DspMath.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

namespace meridian::dsp
{
/** Level records of a wet effect for the editor: written on the audio thread, read by
    another without a lock (a record's sequence is 0 while it is being written). */
struct WetMeterRing
{
    static constexpr int capacity = 512;
    struct Record
    {
        std::atomic<std::uint32_t> sequence { 0 };
        std::atomic<float> peak { 0.0f };
        std::atomic<std::uint32_t> continuous { 0 };
    };

    Record records[capacity];
    std::atomic<std::uint32_t> writeCount { 0 };
    int period = 480;
    int sampleCount = 0;
    float runningPeak = 0.0f;
    bool lastRecorded = false;

    void prepare (const StageSpec& spec) noexcept;
    void write (float peak, bool continuous) noexcept;
    /** Counts samples; at the end of a period writes a record when allowed. */
    void count (float samplePeak, bool allowed) noexcept;
};

/** Wet effect shared behaviour around an engine (delay or reverb): 15 ms fade with the
    pedal's presence, ring-out when switched off, 300 Hz high-pass on the wet part,
    metering, and a clear once faded out. State lives with the chain; audio thread only. */
struct WetStage
{
    struct Biquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0, s1 = 0.0, s2 = 0.0;
        double run (double x) noexcept
        {
            const double y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return y;
        }
    };

    bool prepared = false;
    float fadeLevel = 0.0f;
    float fadeStep = 1.0f / 720.0f;
    bool active = false;
    bool justCleared = true;
    Biquad highPass[2];

    /** Fade step, high-pass and fade level for a new rate; the engine is prepared apart. */
    void prepare (const StageSpec& spec, bool engineReady, bool presentNow) noexcept;
};

/** The rack's shared dry scratch: the largest block x 2 floats. */
struct WetRack
{
    std::vector<float> dry[2];
    int blockSize = 0;
    int channels = 1;
    void prepare (const StageSpec& spec);
};

template <typename Engine>
void runWetStage (WetStage& stage, Engine& engine, WetRack& rack, bool present, bool presentAndOn, bool mixAboveZero,
                  float* const* channelData, int numChannels, int numSamples, WetMeterRing& meter, bool meterOn) noexcept
{
    if (numSamples <= 0)
        return;

    // 1. Fade with the pedal's presence.
    const float target = present ? 1.0f : 0.0f;
    const float oldLevel = stage.fadeLevel;
    float newLevel = oldLevel;
    int steps = 0;
    const bool ramping = ! nearlyEqual (oldLevel, target);
    if (ramping)
    {
        const double needed = std::ceil (std::abs (target - oldLevel) / std::max (stage.fadeStep, 1e-9f));
        steps = static_cast<int> (std::clamp (needed, 1.0, static_cast<double> (numSamples)));
        newLevel = target > oldLevel ? std::min (1.0f, oldLevel + static_cast<float> (steps) * stage.fadeStep)
                                     : std::max (0.0f, oldLevel - static_cast<float> (steps) * stage.fadeStep);
        stage.fadeLevel = newLevel;
    }
    auto gainAt = [&] (int i) noexcept {
        return i < steps ? oldLevel + static_cast<float> (i + 1) * (newLevel - oldLevel) / static_cast<float> (steps) : newLevel;
    };

    // 2. Working?
    const bool working = stage.prepared && (present || ramping);
    if (working)
    {
        stage.active = true;
        bool inputOn = presentAndOn;
        if (stage.justCleared && presentAndOn)
        {
            inputOn = false;
            stage.justCleared = false;
        }

        if (numChannels > 0 && channelData != nullptr)
        {
            const int rackChannels = std::min (rack.channels, numChannels);
            const int chunk = std::max (1, rack.blockSize);
            float* pointers[2] {};
            for (int offset = 0; offset < numSamples; offset += chunk)
            {
                const int n = std::min (chunk, numSamples - offset);
                for (int c = 0; c < rackChannels; ++c)
                {
                    std::copy (channelData[c] + offset, channelData[c] + offset + n, rack.dry[c].data());
                    pointers[c] = channelData[c] + offset;
                }
                engine.process (pointers, rackChannels, n, inputOn);
                for (int i = 0; i < n; ++i)
                {
                    const float g = gainAt (offset + i);
                    float peak = 0.0f;
                    for (int c = 0; c < rackChannels; ++c)
                    {
                        const float dry = rack.dry[c][static_cast<size_t> (i)];
                        const auto wet = static_cast<float> (g * stage.highPass[c].run (static_cast<double> (pointers[c][i]) - dry));
                        pointers[c][i] = dry + wet;
                        const float a = std::isfinite (wet) ? std::abs (wet) : 0.0f;
                        peak = std::max (peak, a);
                    }
                    meter.count (peak, meterOn && presentAndOn && mixAboveZero);
                }
            }
        }
        else
        {
            engine.process (nullptr, 0, numSamples, inputOn);
            for (int i = 0; i < numSamples; ++i)
            {
                for (auto& hp : stage.highPass)
                    hp.run (0.0);
                meter.count (0.0f, meterOn && presentAndOn && mixAboveZero);
            }
        }
    }

    // 6. Clear once absent and faded out, or when an active stage stopped working.
    if ((! present && stage.fadeLevel <= 0.0f) || (! working && stage.active))
    {
        if (stage.active || ! stage.justCleared)
        {
            engine.reset();
            for (auto& hp : stage.highPass)
                hp.s1 = hp.s2 = 0.0;
            meter.runningPeak = 0.0f;
            meter.sampleCount = 0;
            meter.lastRecorded = false;
            stage.active = false;
            stage.justCleared = true;
        }
    }
}
} // namespace meridian::dsp
