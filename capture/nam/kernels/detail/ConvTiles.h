#pragma once

// Row-tiled convolution kernels of one build; include after a lanes header and VectorOps.h.

#include "capture/nam/kernels/Kernels.h"

#include <cstddef>

namespace
{
// Compile-time shapes (COLS, TAPS > 0) let the compiler unroll the inner loops for the common layer
// sizes; 0 means "given at run time".
using quillmark::nam::kernels::ConvArgs;

template <int RT, int VT, int COLS, int TAPS, bool MIX>
inline void convTile (const ConvArgs& a, int r0, int t0) noexcept
{
    const int cols = COLS > 0 ? COLS : a.cols;
    const int taps = TAPS > 0 ? TAPS : a.taps;
    const std::ptrdiff_t xStride = a.xStride;
    float* y = a.y + r0 * a.yStride + t0;
    const float* addend = a.addend != nullptr ? a.addend + r0 * a.addendStride + t0 : nullptr;
    vfloat acc[RT][VT];
    for (int r = 0; r < RT; ++r)
    {
        const vfloat start = splat (a.bias != nullptr ? a.bias[r0 + r] : 0.0f);
        for (int v = 0; v < VT; ++v)
            acc[r][v] = addend != nullptr ? loadv (addend + r * a.addendStride + lanes * v) + start : start;
    }
    for (int k = 0; k < taps; ++k)
    {
        const float* xk = a.x + t0 - (std::ptrdiff_t) (taps - 1 - k) * a.dilation;
        const float* wk = a.w + ((std::ptrdiff_t) k * a.rows + r0) * cols;
        for (int c = 0; c < cols; ++c)
        {
            vfloat xv[VT];
            for (int v = 0; v < VT; ++v)
                xv[v] = loadv (xk + c * xStride + lanes * v);
            for (int r = 0; r < RT; ++r)
            {
                const vfloat wv = splat (wk[r * cols + c]);
                for (int v = 0; v < VT; ++v)
                    acc[r][v] = madd (wv, xv[v], acc[r][v]);
            }
        }
    }
    if constexpr (MIX)
        for (int c = 0; c < a.mixCols; ++c)
        {
            vfloat xv[VT];
            for (int v = 0; v < VT; ++v)
                xv[v] = loadv (a.mixIn + c * a.mixInStride + t0 + lanes * v);
            for (int r = 0; r < RT; ++r)
            {
                const vfloat wv = splat (a.mix[(r0 + r) * a.mixCols + c]);
                for (int v = 0; v < VT; ++v)
                    acc[r][v] = madd (wv, xv[v], acc[r][v]);
            }
        }
    for (int r = 0; r < RT; ++r)
        for (int v = 0; v < VT; ++v)
            storev (y + r * a.yStride + lanes * v, acc[r][v]);
}

template <int RT, int COLS, int TAPS, bool MIX>
inline void convTail (const ConvArgs& a, int r0, int t0, int n) noexcept
{
    const int cols = COLS > 0 ? COLS : a.cols;
    const int taps = TAPS > 0 ? TAPS : a.taps;
    for (int t = t0; t < n; ++t)
    {
        float acc[RT];
        for (int r = 0; r < RT; ++r)
        {
            const float start = a.bias != nullptr ? a.bias[r0 + r] : 0.0f;
            acc[r] = a.addend != nullptr ? a.addend[(r0 + r) * a.addendStride + t] + start : start;
        }
        for (int k = 0; k < taps; ++k)
        {
            const float* xk = a.x + t - (std::ptrdiff_t) (taps - 1 - k) * a.dilation;
            const float* wk = a.w + ((std::ptrdiff_t) k * a.rows + r0) * cols;
            for (int c = 0; c < cols; ++c)
            {
                const float xs = xk[c * a.xStride];
                for (int r = 0; r < RT; ++r)
                    acc[r] = madd (wk[r * cols + c], xs, acc[r]);
            }
        }
        if constexpr (MIX)
            for (int c = 0; c < a.mixCols; ++c)
            {
                const float xs = a.mixIn[c * a.mixInStride + t];
                for (int r = 0; r < RT; ++r)
                    acc[r] = madd (a.mix[(r0 + r) * a.mixCols + c], xs, acc[r]);
            }
        for (int r = 0; r < RT; ++r)
            a.y[(r0 + r) * a.yStride + t] = acc[r];
    }
}

template <int RT, int COLS, int TAPS, bool MIX>
inline void convRows (const ConvArgs& a, int r0, int n) noexcept
{
    int t = 0;
    for (; t + 3 * lanes <= n; t += 3 * lanes)
        convTile<RT, 3, COLS, TAPS, MIX> (a, r0, t);
    for (; t + 2 * lanes <= n; t += 2 * lanes)
        convTile<RT, 2, COLS, TAPS, MIX> (a, r0, t);
    for (; t + lanes <= n; t += lanes)
        convTile<RT, 1, COLS, TAPS, MIX> (a, r0, t);
    if (t < n)
        convTail<RT, COLS, TAPS, MIX> (a, r0, t, n);
}

template <int COLS, int TAPS, bool MIX>
void convShapeRows (const ConvArgs& a, int n) noexcept
{
    int r = 0;
    for (; r + 4 <= a.rows; r += 4)
        convRows<4, COLS, TAPS, MIX> (a, r, n);
    switch (a.rows - r)
    {
        case 3: convRows<3, COLS, TAPS, MIX> (a, r, n); break;
        case 2: convRows<2, COLS, TAPS, MIX> (a, r, n); break;
        case 1: convRows<1, COLS, TAPS, MIX> (a, r, n); break;
        default: break;
    }
}

template <int COLS, int TAPS>
void convShape (const ConvArgs& a, int n) noexcept
{
    if (a.mix != nullptr)
        convShapeRows<COLS, TAPS, true> (a, n);
    else
        convShapeRows<COLS, TAPS, false> (a, n);
}
} // namespace
