#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>

namespace meridian::dsp
{
/** Timing slots of the chain (the stage table's slot columns); slot 0 is the whole call. */
enum TimingSlot
{
    slotTotal = 0, slotTuner, slotGate, slotCompressor, slotOctave, slotEnvelope, slotDrive, slotCaptures, slotAmpEq,
    slotChorus, slotPhaser, slotDelay, slotReverb, slotCabinet, slotLimiter, slotOutput
};

inline constexpr int timingSlotCount = 16;

/** Steady-clock nanoseconds of each timing slot within one chain call (audio thread). */
class StageClock
{
public:
    using Clock = std::chrono::steady_clock;

    void start() noexcept
    {
        slots.fill (0.0);
        ranCount = 0;
        begin = Clock::now();
    }
    [[nodiscard]] static Clock::time_point now() noexcept { return Clock::now(); }
    /** Adds the time since `from` to `slot` and returns the time it read, from which a stage that
        follows with nothing between can count (one clock read a stage). */
    Clock::time_point add (int slot, Clock::time_point from) noexcept
    {
        if (ranCount < timingSlotCount && (ranCount == 0 || order[static_cast<std::size_t> (ranCount - 1)] != slot))
            order[static_cast<std::size_t> (ranCount++)] = slot;
        const auto end = Clock::now();
        slots[static_cast<std::size_t> (slot)] += nanosBetween (from, end);
        return end;
    }
    /** The slots in the order the last call first ran them (read while no call runs). */
    [[nodiscard]] int ranSlots() const noexcept { return ranCount; }
    [[nodiscard]] int ranSlot (int index) const noexcept { return order[static_cast<std::size_t> (index)]; }
    void set (int slot, double nanos) noexcept { slots[static_cast<std::size_t> (slot)] = nanos; }
    [[nodiscard]] double get (int slot) const noexcept { return slots[static_cast<std::size_t> (slot)]; }
    [[nodiscard]] Clock::time_point started() const noexcept { return begin; }
    [[nodiscard]] static double nanosSince (Clock::time_point from) noexcept { return nanosBetween (from, Clock::now()); }
    [[nodiscard]] static double nanosBetween (Clock::time_point from, Clock::time_point to) noexcept
    {
        return std::chrono::duration<double, std::nano> (to - from).count();
    }

private:
    std::array<double, timingSlotCount> slots {};
    std::array<int, timingSlotCount> order {};
    int ranCount = 0;
    Clock::time_point begin {};
};

/** The load report's figures: per timing slot a moving average and a peak in percent of the
    block's duration, overruns, a 360-entry history (one entry per 1/30 s) and the smoothed
    wall-clock load of whole calls. Written by the audio thread; the reader tolerates a
    half-updated read and may reset the peaks. */
struct LoadFigures
{
    static constexpr int historyLength = 360;

    std::array<std::atomic<float>, timingSlotCount> stageLoadAverage {};
    std::array<std::atomic<float>, timingSlotCount> stageLoadPeak {};
    std::atomic<std::uint32_t> overrunCount { 0 };
    std::array<std::atomic<float>, historyLength> loadHistory {};
    std::atomic<int> loadHistoryIndex { 0 };
    std::atomic<float> blockLoad { 0.0f };

    /** Audio thread, once per call: folds in the call's slots; `wallSeconds` is the call's
        elapsed high-resolution time. */
    void update (const StageClock& clock, int numSamples, double sampleRate, double wallSeconds) noexcept;
    /** Any time audio is stopped: back to zero. */
    void reset() noexcept;
    /** Any thread, audio running: zeroes the peaks, the overruns and the history by atomic
        exchange; the averages and the history index stay. */
    void clearPeaks() noexcept;

private:
    float historyPeak = 0.0f; // audio thread
    int historySamples = 0;
};
} // namespace meridian::dsp
