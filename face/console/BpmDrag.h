#pragma once

#include <optional>

namespace meridian::face
{
/** Dragging the DELAY row's BPM legend: 3 px per BPM, upward raises, within 40 … 240; the
    fraction of a step left over carries into the next move. A double click resets to 120.
    The console opens and closes the "delay_bpm" gesture around the drag. Message thread. */
class BpmDrag
{
public:
    static constexpr float pixelsPerBpm = 3.0f;
    static constexpr float wheelPixels = 40.0f; // a mouse-wheel step counts as its delta x 40
    static constexpr int slowestBpm = 40;
    static constexpr int fastestBpm = 240;
    static constexpr int resetBpm = 120;

    /** Starts a drag with no carried fraction. */
    void start() noexcept { rest = 0.0f; }
    /** A move of `upPixels` (upward positive) from the tempo `currentBpm`: the new tempo, or
        nothing while the move has not made a whole step. */
    std::optional<int> move (float upPixels, float currentBpm) noexcept;
    /** A mouse-wheel step of `delta`. */
    std::optional<int> wheel (float delta, float currentBpm) noexcept { return move (delta * wheelPixels, currentBpm); }

private:
    float rest = 0.0f;
};
} // namespace meridian::face
