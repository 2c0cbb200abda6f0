#pragma once

#include <cstddef>
#include <vector>

namespace quillmark::nam
{
/** Planar input history of a convolution: channels rows of (2 * lookback + maxBlock + slack) frames.
    A block is written after the history; when it would run past the end the last lookback frames move
    to the front, so every tap reads one contiguous run. The slack (seven lookbacks, and at least the
    block and up to 128 frames or 8 blocks for a short lookback) keeps those moves to at most one frame
    for every eight written. */
class History
{
public:
    void configure (int numChannels, int lookbackFrames) noexcept;
    /** Allocates and zeroes for blocks of up to maxBlock frames. */
    void resize (int maxBlock);

    /** Where the next numFrames frames go (channel c at + c * stride()); audio thread. */
    [[nodiscard]] float* beginWrite (int numFrames) noexcept
    {
        if (pos + numFrames > capacity)
            rewind();
        return data.data() + pos;
    }
    void commit (int numFrames) noexcept { pos += numFrames; }
    [[nodiscard]] std::ptrdiff_t stride() const noexcept { return capacity; }

private:
    void rewind() noexcept;

    std::vector<float> data;
    int channels = 0;
    int lookback = 0;
    int capacity = 0;
    int pos = 0;
};
} // namespace quillmark::nam
