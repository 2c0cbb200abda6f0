#pragma once

// Fused plain WaveNet layer kernels of one build; include after a lanes header, VectorOps.h and
// ElementMath.h.

#include "capture/nam/kernels/Kernels.h"

#include <cstddef>

namespace
{
using quillmark::nam::kernels::PlainLayerArgs;

// One tile of VT values of type T (vectors, or single samples for the tail) starting at frame t0.
template <int C, PlainActivation ACT, int TAPS, int VT, typename T>
inline void plainLayerTile (const PlainLayerArgs& a, int t0) noexcept
{
    const int taps = TAPS > 0 ? TAPS : a.taps;
    constexpr int step = sizeof (T) / sizeof (float);
    const T like {};
    T z[C][VT];
    const int mixCols = a.conditionChannels;
    for (int v = 0; v < VT; ++v)
    {
        const T c = loadAs (like, a.condition + t0 + step * v);
        for (int r = 0; r < C; ++r)
            z[r][v] = madd (broadcastAs (like, a.mixWeights[r * mixCols]), c, broadcastAs (like, a.convBias[r]));
        for (int j = 1; j < mixCols; ++j)
        {
            const T cj = loadAs (like, a.condition + j * a.conditionStride + t0 + step * v);
            for (int r = 0; r < C; ++r)
                z[r][v] = madd (broadcastAs (like, a.mixWeights[r * mixCols + j]), cj, z[r][v]);
        }
    }
    for (int k = 0; k < taps; ++k)
    {
        const float* xk = a.x + t0 - (std::ptrdiff_t) (taps - 1 - k) * a.dilation;
        const float* wk = a.convWeights + k * C * C;
        for (int c = 0; c < C; ++c)
            for (int v = 0; v < VT; ++v)
            {
                const T xv = loadAs (like, xk + c * a.xStride + step * v);
                for (int r = 0; r < C; ++r)
                    z[r][v] = madd (broadcastAs (like, wk[r * C + c]), xv, z[r][v]);
            }
    }
    for (int r = 0; r < C; ++r)
        for (int v = 0; v < VT; ++v)
        {
            z[r][v] = activate<ACT> (z[r][v], a.slope);
            float* s = a.skip + r * a.skipStride + t0 + step * v;
            storeAs (s, loadAs (like, s) + z[r][v]);
        }
    for (int r = 0; r < C; ++r)
        for (int v = 0; v < VT; ++v)
        {
            T acc = loadAs (like, a.x + r * a.xStride + t0 + step * v) + broadcastAs (like, a.residualBias[r]);
            for (int c = 0; c < C; ++c)
                acc = madd (broadcastAs (like, a.residualWeights[r * C + c]), z[c][v], acc);
            storeAs (a.next + r * a.nextStride + t0 + step * v, acc);
        }
}

template <int C, PlainActivation ACT, int TAPS>
void plainLayerRun (const PlainLayerArgs& a, int n) noexcept
{
    constexpr int VT = C <= 2 ? 4 : 2;
    int t = 0;
    for (; t + VT * lanes <= n; t += VT * lanes)
        plainLayerTile<C, ACT, TAPS, VT, vfloat> (a, t);
    if constexpr (VT > 2)
        for (; t + 2 * lanes <= n; t += 2 * lanes)
            plainLayerTile<C, ACT, TAPS, 2, vfloat> (a, t);
    for (; t + lanes <= n; t += lanes)
        plainLayerTile<C, ACT, TAPS, 1, vfloat> (a, t);
    for (; t < n; ++t)
        plainLayerTile<C, ACT, TAPS, 1, float> (a, t);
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
