#pragma once

#include <array>
#include <atomic>

namespace meridian::dsp
{
/** The envelope filter's corner for the editor, one entry per 5 ms period in a ring of 256.
    A corner that stays within 0.001 octave is logged 48 times, then no more until it moves.
    Each entry's stamp is 0 while it is written and its index + 1 after (audio thread
    writes, any thread reads). */
class EnvelopeDisplayLog
{
public:
    static constexpr int ringSize = 256;

    struct Entry
    {
        std::atomic<float> corner { 0.0f };
        std::atomic<int> stamp { 0 };
    };

    void prepare (double sampleRate) noexcept;
    /** Starts a stretch of logging: the repeat count begins again. */
    void restart() noexcept { repeats = 0; }
    /** Samples until the end of the current period. */
    [[nodiscard]] int samplesToPeriodEnd() const noexcept { return period - position; }
    /** Counts `numSamples` of the filter at `cornerHz`, logging at each period's end. */
    void advance (int numSamples, float cornerHz) noexcept;

    [[nodiscard]] int periodSamples() const noexcept { return period; }
    [[nodiscard]] int writeIndex() const noexcept { return index.load (std::memory_order_acquire); }
    [[nodiscard]] const std::array<Entry, ringSize>& entries() const noexcept { return ring; }

private:
    void log (float cornerHz) noexcept;

    std::array<Entry, ringSize> ring;
    std::atomic<int> index { 0 };
    float last = 0.0f;
    int repeats = 0;
    int position = 0;
    int period = 240;
};
} // namespace meridian::dsp
