#pragma once

// Row-tiled convolution kernels of one build; include after a lanes header and VectorOps.h.

#include "capture/nam/kernels/Kernels.h"
#include "capture/nam/kernels/detail/ElementMath.h"

#include <cstddef>

namespace
{
// Compile-time shapes (COLS, TAPS > 0) let the compiler unroll the inner loops for the common layer
// sizes; 0 means "given at run time".
using quillmark::nam::kernels::ConvArgs;

// A layer's activation and skip sum over a stored tile of RT rows by VT vectors: storing first leaves
// the sums' registers free for the activation.
template <PlainActivation ACT, int RT, int VT>
inline void activateStoredRows (const ConvArgs& a, float* y, int r0, int t0) noexcept
{
    // Locals: the stores may alias the arguments, which would otherwise be read again after each.
    const std::ptrdiff_t yStride = a.yStride;
    const std::ptrdiff_t skipStride = a.skipStride;
    float* const skip = a.skip + r0 * skipStride + t0;
    const float slope = a.slope;
    for (int r = 0; r < RT; ++r)
    {
        vfloat z[VT];
        for (int v = 0; v < VT; ++v)
            z[v] = loadv (y + r * yStride + lanes * v);
        activateEach<ACT> (z, slope);
        for (int v = 0; v < VT; ++v)
        {
            storev (y + r * yStride + lanes * v, z[v]);
            float* s = skip + r * skipStride + lanes * v;
            storev (s, loadv (s) + z[v]);
        }
    }
}

template <int RT, int VT>
inline void activateStoredAndSkip (const ConvArgs& a, float* y, int r0, int t0) noexcept
{
    switch (a.activation)
    {
        case PlainActivation::tanh: activateStoredRows<PlainActivation::tanh, RT, VT> (a, y, r0, t0); break;
        case PlainActivation::relu: activateStoredRows<PlainActivation::relu, RT, VT> (a, y, r0, t0); break;
        case PlainActivation::leakyRelu: activateStoredRows<PlainActivation::leakyRelu, RT, VT> (a, y, r0, t0); break;
        case PlainActivation::identity: activateStoredRows<PlainActivation::identity, RT, VT> (a, y, r0, t0); break;
    }
}

template <int RT, int VT, int COLS, int TAPS, bool MIX, bool SKIP>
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
    if constexpr (SKIP)
        activateStoredAndSkip<RT, VT> (a, y, r0, t0);
}

// tile.template operator()<RT> (row) for the rows from first on: tiles of four, then the three, two
// or one left.
template <typename Tile>
inline void inFours (int first, int rows, Tile&& tile) noexcept
{
    int r = first;
    for (; r + 4 <= rows; r += 4)
        tile.template operator()<4> (r);
    switch (rows - r)
    {
        case 3: tile.template operator()<3> (r); break;
        case 2: tile.template operator()<2> (r); break;
        case 1: tile.template operator()<1> (r); break;
        default: break;
    }
}

// The last count frames (0 < count < lanes) from t0 as one vector whose other lanes are zero on the way
// in and never stored: each frame takes the very operations of a whole tile.
template <int RT, int COLS, int TAPS, bool MIX, bool SKIP>
inline void convTilePart (const ConvArgs& a, int r0, int t0, int count) noexcept
{
    const int cols = COLS > 0 ? COLS : a.cols;
    const int taps = TAPS > 0 ? TAPS : a.taps;
    const std::ptrdiff_t xStride = a.xStride;
    float* y = a.y + r0 * a.yStride + t0;
    const float* addend = a.addend != nullptr ? a.addend + r0 * a.addendStride + t0 : nullptr;
    vfloat acc[RT];
    for (int r = 0; r < RT; ++r)
    {
        const vfloat start = splat (a.bias != nullptr ? a.bias[r0 + r] : 0.0f);
        acc[r] = addend != nullptr ? loadPart (addend + r * a.addendStride, count) + start : start;
    }
    for (int k = 0; k < taps; ++k)
    {
        const float* xk = a.x + t0 - (std::ptrdiff_t) (taps - 1 - k) * a.dilation;
        const float* wk = a.w + ((std::ptrdiff_t) k * a.rows + r0) * cols;
        for (int c = 0; c < cols; ++c)
        {
            const vfloat xv = loadPart (xk + c * xStride, count);
            for (int r = 0; r < RT; ++r)
                acc[r] = madd (splat (wk[r * cols + c]), xv, acc[r]);
        }
    }
    if constexpr (MIX)
        for (int c = 0; c < a.mixCols; ++c)
        {
            const vfloat xv = loadPart (a.mixIn + c * a.mixInStride + t0, count);
            for (int r = 0; r < RT; ++r)
                acc[r] = madd (splat (a.mix[(r0 + r) * a.mixCols + c]), xv, acc[r]);
        }
    if constexpr (SKIP)
    {
        switch (a.activation)
        {
            case PlainActivation::tanh: activateEach<PlainActivation::tanh> (acc, a.slope); break;
            case PlainActivation::relu: activateEach<PlainActivation::relu> (acc, a.slope); break;
            case PlainActivation::leakyRelu: activateEach<PlainActivation::leakyRelu> (acc, a.slope); break;
            case PlainActivation::identity: break;
        }
        for (int r = 0; r < RT; ++r)
        {
            float* s = a.skip + (r0 + r) * a.skipStride + t0;
            storePart (s, loadPart (s, count) + acc[r], count);
        }
    }
    for (int r = 0; r < RT; ++r)
        storePart (y + r * a.yStride, acc[r], count);
}

// Every row of the last count frames: tiles of eight rows (eight sums in flight), then of four.
template <int COLS, int TAPS, bool MIX, bool SKIP>
inline void convColumnsPart (const ConvArgs& a, int t0, int count) noexcept
{
    int r = 0;
    for (; r + 8 <= a.rows; r += 8)
        convTilePart<8, COLS, TAPS, MIX, SKIP> (a, r, t0, count);
    inFours (r, a.rows, [&]<int RT> (int row) { convTilePart<RT, COLS, TAPS, MIX, SKIP> (a, row, t0, count); });
}

// Rows r0 ... r0 + RT - 1 over the frames start ... end - 1 (a multiple of three vectors).
template <int RT, int COLS, int TAPS, bool MIX, bool SKIP>
inline void convRows (const ConvArgs& a, int r0, int start, int end) noexcept
{
    for (int t = start; t < end; t += 3 * lanes)
        convTile<RT, 3, COLS, TAPS, MIX, SKIP> (a, r0, t);
}

// Every row of the frames t0 ... t0 + VT * lanes - 1, in tiles of WIDE rows while at least four rows
// are left after one (16 rows as 6, 6, 4; 8 as 4, 4), then of four.
template <int WIDE, int VT, int COLS, int TAPS, bool MIX, bool SKIP>
inline void convColumns (const ConvArgs& a, int t0) noexcept
{
    int r = 0;
    if constexpr (WIDE > 4)
        for (; r + WIDE == a.rows || r + WIDE + 4 <= a.rows; r += WIDE)
            convTile<WIDE, VT, COLS, TAPS, MIX, SKIP> (a, r, t0);
    inFours (r, a.rows, [&]<int RT> (int row) { convTile<RT, VT, COLS, TAPS, MIX, SKIP> (a, row, t0); });
}

// The bulk of a block in tiles of four rows by three vectors (12 sums); the two-vector piece left
// over (all of a 16-frame block) in tiles of six rows, so that it too has 12 independent sums to keep
// the multiply-adds busy. A single row (a head's long filter) first goes eight vectors a tile: each
// sum is a chain through every tap, and three chains would leave the multiply-adds waiting.
template <int COLS, int TAPS, bool MIX, bool SKIP>
void convShapeRows (const ConvArgs& a, int n) noexcept
{
    const int single = a.rows == 1 ? n / (8 * lanes) * (8 * lanes) : 0;
    for (int t = 0; t < single; t += 8 * lanes)
        convTile<1, 8, COLS, TAPS, MIX, SKIP> (a, 0, t);
    // Vectors left after the three-vector tiles go as two-vector tiles: a count of 3a + 1 takes one
    // three-vector tile fewer and two two-vector tiles, not a one-vector tile (a third of the sums).
    int bulkVectors = (n - single) / lanes / 3;
    if (bulkVectors > 0 && (n - single) / lanes % 3 == 1)
        --bulkVectors;
    const int bulk = single + bulkVectors * 3 * lanes;
    if (bulk > single)
        inFours (0, a.rows, [&]<int RT> (int row) { convRows<RT, COLS, TAPS, MIX, SKIP> (a, row, single, bulk); });
    int t = bulk;
    for (; t + 2 * lanes <= n; t += 2 * lanes)
        convColumns<6, 2, COLS, TAPS, MIX, SKIP> (a, t);
    if (t + lanes <= n)
    {
        convColumns<4, 1, COLS, TAPS, MIX, SKIP> (a, t);
        t += lanes;
    }
    if (t < n)
        convColumnsPart<COLS, TAPS, MIX, SKIP> (a, t, n - t);
}

template <int COLS, int TAPS>
void convShape (const ConvArgs& a, int n) noexcept
{
    if (a.mix == nullptr)
        convShapeRows<COLS, TAPS, false, false> (a, n);
    else if (a.skip == nullptr)
        convShapeRows<COLS, TAPS, true, false> (a, n);
    else
        convShapeRows<COLS, TAPS, true, true> (a, n);
}
} // namespace
