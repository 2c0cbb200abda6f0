#include "capture/nam/detail/Signal.h"

#include <algorithm>
#include <cstring>

namespace quillmark::nam
{
void Signal::resize (int rowsWanted, int maxBlock)
{
    numRows = rowsWanted;
    frames = std::max (maxBlock, 1);
    data.assign ((size_t) numRows * (size_t) frames, 0.0f);
}

void addRows (const float* from, std::ptrdiff_t fromStride, float* to, std::ptrdiff_t toStride, int rows, int n) noexcept
{
    if (fromStride == n && toStride == n)
    {
        n *= rows;
        rows = 1;
    }
    for (int r = 0; r < rows; ++r)
    {
        const float* src = from + r * fromStride;
        float* dst = to + r * toStride;
        for (int t = 0; t < n; ++t)
            dst[t] += src[t];
    }
}
} // namespace quillmark::nam
