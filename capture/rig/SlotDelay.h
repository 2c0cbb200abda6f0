#pragma once

#include <array>

namespace quillmark::rigplayer
{
/** Two-channel alignment delay of 0..128 samples whose changes crossfade linearly over `length`
    samples. Audio thread, except collapse() from the prepare step. */
struct SlotDelay
{
    static constexpr int maxDelay = 128;

    std::array<std::array<float, maxDelay>, 2> ring {}; ///< last 128 input samples per channel
    int current = 0;
    int previous = 0;
    int target = 0;
    int progress = 0;
    int length = 0;

    static int clampDelay (long long d) noexcept { return d < 0 ? 0 : (d > maxDelay ? maxDelay : (int) d); }

    /** Ring cleared; jumps to d with no crossfade. */
    void collapse (int d) noexcept;
    void setAll (int d) noexcept;
    void clearRing() noexcept;
    void clearChannel (int c) noexcept;

    /** Delays one channel (c < 2) of len samples in place; scratch holds at least len floats. */
    void run (float* x, int c, int len, float* scratch) noexcept;

    /** After every channel of a chunk ran: moves the crossfade on and starts a queued change. */
    void advance (int len) noexcept;

    /** A new target while audible: crossfades now when idle, otherwise after the running fade. */
    void retarget (int d, int fadeLength) noexcept;
};
} // namespace quillmark::rigplayer
