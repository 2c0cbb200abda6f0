#include "capture/nam/detail/History.h"

#include <algorithm>
#include <cstring>

namespace quillmark::nam
{
void History::configure (int numChannels, int lookbackFrames) noexcept
{
    channels = numChannels;
    lookback = lookbackFrames;
}

void History::resize (int maxBlock)
{
    const int block = std::max (maxBlock, 1);
    // The slack past the lookback sets how often a rewind copies the lookback back to the start:
    // with seven lookbacks it copies at most one frame for every eight written.
    capacity = 2 * lookback + block + std::max ({ 7 * lookback, block, std::min (8 * block, 128) });
    data.assign ((size_t) channels * (size_t) capacity, 0.0f);
    pos = lookback;
}

void History::rewind() noexcept
{
    for (int c = 0; c < channels; ++c)
    {
        float* row = data.data() + (std::ptrdiff_t) c * capacity;
        std::memmove (row, row + pos - lookback, sizeof (float) * (size_t) lookback);
    }
    pos = lookback;
}
} // namespace quillmark::nam
