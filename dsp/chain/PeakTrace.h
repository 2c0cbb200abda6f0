#pragma once

#include "dsp/chain/SequencedRing.h"

#include <atomic>
#include <cstdint>

namespace meridian::dsp
{
/** Peak history of one stage's output for the editor: every period (10 ms once prepared,
    480 samples before) one entry holding the largest absolute sample of the period and
    whether the stage was on during any of it. The owning stage folds its output in on the
    audio thread; readers walk the ring by sequence number on the message thread. */
class PeakTrace
{
public:
    static constexpr int capacity = 512;
    static constexpr int defaultPeriod = 480;
    using Ring = SequencedRing<float, 1, capacity>;
    using Entry = Ring::Entry;

    /** Audio stopped: period = nearest(0.01 x rate), at least 1 (480 for a rate of 0 or
        less); the running period starts again, the entries stay. */
    void prepare (double sampleRate) noexcept;

    /** Audio thread: folds `width` channels of `numSamples` into the running peak, writing
        an entry at each period end. `isOn` says whether the stage ran on this block. */
    void push (const float* const* channels, int width, int numSamples, bool isOn) noexcept;

    [[nodiscard]] int periodSamples() const noexcept { return period.load (std::memory_order_relaxed); }
    [[nodiscard]] std::int32_t written() const noexcept { return ring.written(); }
    [[nodiscard]] std::int32_t oldest() const noexcept { return ring.oldest(); }
    /** Entry `sequence`: values[0] is the peak, flag whether the stage was on. */
    [[nodiscard]] bool read (std::int32_t sequence, Entry& out) const noexcept { return ring.read (sequence, out); }

private:
    Ring ring;
    std::atomic<int> period { defaultPeriod };
    int samplesInPeriod = 0;  // audio
    float runningPeak = 0.0f; // audio
    bool wasOn = false;       // audio
};
} // namespace meridian::dsp
