#pragma once

#include <cstddef>
#include <cstring>
#include <vector>

namespace quillmark::nam
{
/** Planar scratch signal of rows x maxBlock frames, zeroed when sized. */
class Signal
{
public:
    void resize (int numRows, int maxBlock);
    [[nodiscard]] float* row (int r) noexcept { return data.data() + (std::ptrdiff_t) r * frames; }
    [[nodiscard]] const float* row (int r) const noexcept { return data.data() + (std::ptrdiff_t) r * frames; }
    [[nodiscard]] float* get() noexcept { return data.data(); }
    [[nodiscard]] const float* get() const noexcept { return data.data(); }
    [[nodiscard]] std::ptrdiff_t stride() const noexcept { return frames; }
    [[nodiscard]] int rows() const noexcept { return numRows; }

private:
    std::vector<float> data;
    int numRows = 0;
    int frames = 0;
};

/** Planar helpers; audio thread. */
inline void copyRows (const float* from, std::ptrdiff_t fromStride, float* to, std::ptrdiff_t toStride, int rows, int n) noexcept
{
    if (fromStride == n && toStride == n)
    {
        std::memcpy (to, from, sizeof (float) * (size_t) rows * (size_t) n);
        return;
    }
    for (int r = 0; r < rows; ++r)
        std::memcpy (to + r * toStride, from + r * fromStride, sizeof (float) * (size_t) n);
}

void addRows (const float* from, std::ptrdiff_t fromStride, float* to, std::ptrdiff_t toStride, int rows, int n) noexcept;

inline void zeroRows (float* to, std::ptrdiff_t stride, int rows, int n) noexcept
{
    if (stride == n)
    {
        std::memset (to, 0, sizeof (float) * (size_t) rows * (size_t) n);
        return;
    }
    for (int r = 0; r < rows; ++r)
        std::memset (to + r * stride, 0, sizeof (float) * (size_t) n);
}
} // namespace quillmark::nam
