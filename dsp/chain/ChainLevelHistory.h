#pragma once

#include "dsp/chain/SequencedRing.h"

#include <array>
#include <cstdint>

namespace meridian::dsp
{
/** The chain's recent signal levels for the editor: one entry per chain call holding five
    lanes in dBFS (floor -90): input, gate gain, amp output, cabinet output and output, and
    whether the output clipped. The chain writes at the end of each call (audio thread);
    readers walk the ring by sequence number. */
class ChainLevelHistory
{
public:
    static constexpr int capacity = 1024;
    enum Lane : int { input = 0, gate, amp, cabinet, output, laneCount };
    using Ring = SequencedRing<float, laneCount, capacity>;
    using Entry = Ring::Entry;
    using Levels = std::array<float, laneCount>;

    /** Audio thread. */
    void push (const Levels& levelsDb, bool outputClipped) noexcept { ring.push (levelsDb, outputClipped); }

    [[nodiscard]] std::int32_t written() const noexcept { return ring.written(); }
    [[nodiscard]] std::int32_t oldest() const noexcept { return ring.oldest(); }
    /** Entry `sequence`: values indexed by Lane, flag whether the output clipped. */
    [[nodiscard]] bool read (std::int32_t sequence, Entry& out) const noexcept { return ring.read (sequence, out); }

private:
    Ring ring;
};
} // namespace meridian::dsp
