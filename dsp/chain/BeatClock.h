#pragma once

#include "dsp/chain/SequencedRing.h"

#include <atomic>
#include <cstdint>

namespace meridian::dsp
{
/** The chain's beat for the editor's tempo displays: the host's tempo (120 BPM when the
    host gives none), smoothed over 50 ms, drives a free-running beat phase; each beat
    start is a numbered pulse in a 256-entry ring. Tempo and phase are published once per
    period (5 ms once prepared; 240 samples at 48,000 Hz before). Audio thread writes,
    any thread reads. */
class BeatClock
{
public:
    static constexpr int capacity = 256;
    static constexpr double defaultRate = 48000.0;
    static constexpr int defaultPeriod = 240;
    static constexpr double defaultBpm = 120.0;
    static constexpr double maxBpm = 999.0; // a host's wilder tempo is held here
    static constexpr double smoothingSeconds = 0.05;
    enum PulseValue : int { sampleTime = 0, tempoBpm, pulseValues };
    using Ring = SequencedRing<double, pulseValues, capacity>;
    using Pulse = Ring::Entry;

    /** Audio stopped: the rate (48,000 Hz when 0 or less) and a period of 5 ms, at least
        1 sample; the phase restarts at a beat and the tempo at its default. */
    void prepare (double sampleRate) noexcept;

    /** Audio thread: `numSamples` more samples at the host's tempo (0 or less: none). */
    void advance (double hostBpm, int numSamples) noexcept;

    [[nodiscard]] double rate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }
    [[nodiscard]] int periodSamples() const noexcept { return period.load (std::memory_order_relaxed); }
    [[nodiscard]] float tempo() const noexcept { return smoothedBpm.load (std::memory_order_relaxed); }
    /** 0 at a beat start, rising towards 1. */
    [[nodiscard]] float phase() const noexcept { return beatPhase.load (std::memory_order_relaxed); }
    /** Whether the host gave the tempo in the last period. */
    [[nodiscard]] bool followsHost() const noexcept { return hostGiven.load (std::memory_order_relaxed); }
    /** Samples counted since construction, the clock of the pulses' sample times. */
    [[nodiscard]] std::int64_t samplesElapsed() const noexcept { return elapsed.load (std::memory_order_acquire); }

    [[nodiscard]] std::int32_t written() const noexcept { return pulses.written(); }
    [[nodiscard]] std::int32_t oldest() const noexcept { return pulses.oldest(); }
    /** Pulse `sequence`: values by PulseValue, flag whether the host gave the tempo. */
    [[nodiscard]] bool read (std::int32_t sequence, Pulse& out) const noexcept { return pulses.read (sequence, out); }

private:
    Ring pulses;
    std::atomic<double> sampleRate { defaultRate };
    std::atomic<int> period { defaultPeriod };
    std::atomic<float> smoothedBpm { static_cast<float> (defaultBpm) };
    std::atomic<float> beatPhase { 0.0f };
    std::atomic<bool> hostGiven { false };
    std::atomic<std::int64_t> elapsed { 0 };
    double bpm = defaultBpm; // audio
    double beat = 0.0;       // audio: phase in beats, 0 … 1
    int samplesInPeriod = 0; // audio

    static_assert (std::atomic<std::int64_t>::is_always_lock_free);
};
} // namespace meridian::dsp
