/*
 * Delays two channels by whole samples and crossfades when the amount changes. run() reads from
 * the ring and a scratch copy of the input, then keeps the newest 128 samples for the next chunk.
 * It leaves the fade counters alone so both channels get the same ramp; advance() then moves them
 * once per chunk.
 */
#include "capture/rig/SlotDelay.h"

#include <algorithm>
#include <cstring>

namespace quillmark::rigplayer
{
void SlotDelay::setAll (int d) noexcept
{
    current = previous = target = d;
    progress = length = 0;
}

void SlotDelay::clearRing() noexcept
{
    for (auto& channel : ring)
        channel.fill (0.0f);
}

void SlotDelay::clearChannel (int c) noexcept
{
    if (c >= 0 && c < 2)
        ring[(size_t) c].fill (0.0f);
}

void SlotDelay::collapse (int d) noexcept
{
    clearRing();
    setAll (d);
}

void SlotDelay::run (float* x, int c, int len, float* scratch) noexcept
{
    if (c < 0 || c >= 2 || len <= 0 || x == nullptr)
        return;
    const float* history = ring[(size_t) c].data();
    std::memcpy (scratch, x, sizeof (float) * (size_t) len);
    // With d = 5, n = 2 reads ring index 125, three samples before the chunk, and n = 7 reads
    // scratch[2]. The copy is needed because x is overwritten on the way.
    const auto tap = [&] (int n, int d) noexcept { return n < d ? history[n - d + maxDelay] : scratch[n - d]; };
    const int fading = length - progress;
    for (int n = 0; n < len; ++n)
    {
        const float now = tap (n, current);
        if (n < fading)
        {
            // A 100-sample fade starts at 0.01 and reaches exactly 1 on its last sample.
            const float w = (float) (progress + n + 1) / (float) length;
            const float before = tap (n, previous);
            x[n] = w * (now - before) + before;
        }
        else
        {
            x[n] = now;
        }
    }
    float* r = ring[(size_t) c].data();
    if (len < maxDelay)
    {
        std::memmove (r, r + len, sizeof (float) * (size_t) (maxDelay - len));
        std::memcpy (r + maxDelay - len, scratch, sizeof (float) * (size_t) len);
    }
    else
    {
        std::memcpy (r, scratch + len - maxDelay, sizeof (float) * (size_t) maxDelay);
    }
}

void SlotDelay::advance (int len) noexcept
{
    progress = std::min (length, progress + len);
    // A target set during a fade starts here, reusing the same fade length.
    if (progress >= length && length > 0 && target != current)
    {
        previous = current;
        current = target;
        progress = 0;
    }
}

void SlotDelay::retarget (int d, int fadeLength) noexcept
{
    target = d;
    // During a fade only target changes, so the running ramp never jumps.
    if (progress >= length && d != current)
    {
        previous = current;
        current = d;
        progress = 0;
        length = fadeLength;
    }
}
} // namespace quillmark::rigplayer
