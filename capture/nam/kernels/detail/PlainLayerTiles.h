#pragma once

// Fused plain WaveNet layer kernels of one build; include after a lanes header, VectorOps.h and
// ElementMath.h.

#include "capture/nam/kernels/Kernels.h"

#include <cstddef>

namespace
{
using quillmark::nam::kernels::PlainLayerArgs;

// One tile of VT vectors starting at frame t0; with PART, one vector of the block's last count frames
// (0 < count < lanes), its other lanes zero on the way in and never stored.
template <int C, PlainActivation ACT, int TAPS, int VT, bool PART = false>
inline void plainLayerTile (const PlainLayerArgs& a, int t0, int count = lanes) noexcept
{
    const int taps = TAPS > 0 ? TAPS : a.taps;
    const auto load = [count] (const float* p)
    {
        if constexpr (PART)
            return loadPart (p, count);
        else
            return loadv (p);
    };
    const auto store = [count] (float* p, vfloat v)
    {
        if constexpr (PART)
            storePart (p, v, count);
        else
            storev (p, v);
    };
    vfloat z[C][VT];
    const int mixCols = a.conditionChannels;
    for (int v = 0; v < VT; ++v)
    {
        const vfloat c = load (a.condition + t0 + lanes * v);
        for (int r = 0; r < C; ++r)
            z[r][v] = madd (splat (a.mixWeights[r * mixCols]), c, splat (a.convBias[r]));
        for (int j = 1; j < mixCols; ++j)
        {
            const vfloat cj = load (a.condition + j * a.conditionStride + t0 + lanes * v);
            for (int r = 0; r < C; ++r)
                z[r][v] = madd (splat (a.mixWeights[r * mixCols + j]), cj, z[r][v]);
        }
    }
    for (int k = 0; k < taps; ++k)
    {
        const float* xk = a.x + t0 - (std::ptrdiff_t) (taps - 1 - k) * a.dilation;
        const float* wk = a.convWeights + k * C * C;
        for (int c = 0; c < C; ++c)
            for (int v = 0; v < VT; ++v)
            {
                const vfloat xv = load (xk + c * a.xStride + lanes * v);
                for (int r = 0; r < C; ++r)
                    z[r][v] = madd (splat (wk[r * C + c]), xv, z[r][v]);
            }
    }
    for (int r = 0; r < C; ++r)
        for (int v = 0; v < VT; ++v)
        {
            z[r][v] = activate<ACT> (z[r][v], a.slope);
            float* s = a.skip + r * a.skipStride + t0 + lanes * v;
            store (s, load (s) + z[r][v]);
        }
    for (int r = 0; r < C; ++r)
        for (int v = 0; v < VT; ++v)
        {
            vfloat acc = load (a.x + r * a.xStride + t0 + lanes * v) + splat (a.residualBias[r]);
            for (int c = 0; c < C; ++c)
                acc = madd (splat (a.residualWeights[r * C + c]), z[c][v], acc);
            store (a.next + r * a.nextStride + t0 + lanes * v, acc);
        }
}

template <int C, PlainActivation ACT, int TAPS>
void plainLayerRun (const PlainLayerArgs& a, int n) noexcept
{
    constexpr int VT = C <= 2 ? 4 : 2;
    int t = 0;
    for (; t + VT * lanes <= n; t += VT * lanes)
        plainLayerTile<C, ACT, TAPS, VT> (a, t);
    if constexpr (VT > 2)
        for (; t + 2 * lanes <= n; t += 2 * lanes)
            plainLayerTile<C, ACT, TAPS, 2> (a, t);
    for (; t + lanes <= n; t += lanes)
        plainLayerTile<C, ACT, TAPS, 1> (a, t);
    if (t < n)
        plainLayerTile<C, ACT, TAPS, 1, true> (a, t, n - t);
}

using PlainLayerFunction = quillmark::nam::kernels::PlainLayerFunction;

template <int C, int TAPS>
PlainLayerFunction plainLayerForActivation (PlainActivation activation) noexcept
{
    switch (activation)
    {
        case PlainActivation::identity: return plainLayerRun<C, PlainActivation::identity, TAPS>;
        case PlainActivation::tanh: return plainLayerRun<C, PlainActivation::tanh, TAPS>;
        case PlainActivation::relu: return plainLayerRun<C, PlainActivation::relu, TAPS>;
        case PlainActivation::leakyRelu: return plainLayerRun<C, PlainActivation::leakyRelu, TAPS>;
    }
    return plainLayerRun<C, PlainActivation::identity, TAPS>;
}

template <int C>
PlainLayerFunction plainLayerForChannels (int taps, PlainActivation activation) noexcept
{
    // Kernel size 3 is the common one; unrolled, it also leaves the tile's chains free to overlap.
    return taps == 3 ? plainLayerForActivation<C, 3> (activation) : plainLayerForActivation<C, 0> (activation);
}
} // namespace
