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
    capacity = 2 * lookback + std::max (maxBlock, 1) + std::min (8 * std::max (maxBlock, 1), 1024);
    data.assign ((size_t) channels * (size_t) capacity, 0.0f);
    pos = lookback;
}

float* History::beginWrite (int n) noexcept
{
    if (pos + n > capacity)
    {
        for (int c = 0; c < channels; ++c)
        {
            float* row = data.data() + (std::ptrdiff_t) c * capacity;
            std::memmove (row, row + pos - lookback, sizeof (float) * (size_t) lookback);
        }
        pos = lookback;
    }
    return data.data() + pos;
}
} // namespace quillmark::nam
