#pragma once

#include <array>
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

/** Nanoseconds of each timing slot within one chain call (audio thread). The stages count the
    processor's time-stamp counter, a fraction of the cost of a steady-clock read; the call's
    steady-clock span over its counter span gives the nanoseconds a tick that a slot is read at. Without
    such a counter the ticks are the steady clock's nanoseconds. */
class StageClock
{
public:
    using Ticks = std::uint64_t;
    using Steady = std::chrono::steady_clock;

    void start() noexcept
    {
        counted.fill (0);
        ranCount = 0;
        total = 0.0;
        nanosPerTick = 0.0;
        begin = Steady::now();
        beginTicks = now();
    }
    [[nodiscard]] static Ticks now() noexcept
    {
#if defined(__x86_64__) || defined(__i386__)
        return __builtin_ia32_rdtsc();
#else
        return static_cast<Ticks> (std::chrono::duration_cast<std::chrono::nanoseconds> (Steady::now().time_since_epoch()).count());
#endif
    }
    /** Adds the ticks since `from` to `slot` and returns the reading it took, from which a stage
        that follows with nothing between can count (one read a stage). */
    Ticks add (int slot, Ticks from) noexcept
    {
        if (ranCount < timingSlotCount && (ranCount == 0 || order[static_cast<std::size_t> (ranCount - 1)] != slot))
            order[static_cast<std::size_t> (ranCount++)] = slot;
        const Ticks end = now();
        counted[static_cast<std::size_t> (slot)] += since (from, end);
        return end;
    }
    /** Ends the call: the output slot runs from `outputFrom` to now, less the limiter's ticks within
        it; the total comes from the steady clock, and the ticks' rate from the call's two spans. */
    void finish (Ticks outputFrom) noexcept
    {
        const Ticks endTicks = now();
        const auto end = Steady::now();
        const Ticks output = since (outputFrom, endTicks);
        const Ticks limiter = counted[slotLimiter];
        counted[slotOutput] = output > limiter ? output - limiter : 0;
        total = std::chrono::duration<double, std::nano> (end - begin).count();
        const Ticks span = since (beginTicks, endTicks);
        // A counter that went back (a move to a core whose counter differs) leaves the slots at 0.
        nanosPerTick = span > 0 ? total / static_cast<double> (span) : 0.0;
    }
    /** The slots in the order the last call first ran them (read while no call runs). */
    [[nodiscard]] int ranSlots() const noexcept { return ranCount; }
    [[nodiscard]] int ranSlot (int index) const noexcept { return order[static_cast<std::size_t> (index)]; }
    /** A slot's nanoseconds in the last finished call. */
    [[nodiscard]] double get (int slot) const noexcept
    {
        return slot == slotTotal ? total : static_cast<double> (counted[static_cast<std::size_t> (slot)]) * nanosPerTick;
    }

private:
    static Ticks since (Ticks from, Ticks to) noexcept { return to > from ? to - from : 0; }

    std::array<Ticks, timingSlotCount> counted {};
    std::array<int, timingSlotCount> order {};
    int ranCount = 0;
    Steady::time_point begin {};
    Ticks beginTicks = 0;
    double total = 0.0;
    double nanosPerTick = 0.0;
};
} // namespace meridian::dsp
