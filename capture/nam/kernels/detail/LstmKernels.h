#pragma once

// The LSTM layer kernel of one build; include after a lanes header, VectorOps.h and ElementMath.h.
// Its sums are rounded multiplies then adds, in the order of the scalar cell it replaced, so that the
// outputs stay those of that cell.

#include "capture/nam/kernels/Kernels.h"

#include <cstddef>

namespace
{
using quillmark::nam::kernels::LstmLayerArgs;

// a * b rounded on its own: the empty asm keeps the compiler from fusing it into the add that follows.
template <typename T>
inline T roundedProduct (T a, T b) noexcept
{
    T product = a * b;
    asm ("" : "+x"(product));
    return product;
}

// One frame of a layer whose gate rows are HV vectors a gate (HV > 0: everything in registers), or
// a.paddedHidden / lanes of them kept in a.gates (0).
template <int HV>
inline void lstmFrame (const LstmLayerArgs& a, int t) noexcept
{
    const int perGate = HV > 0 ? HV : a.paddedHidden / lanes;
    const int vectors = 4 * perGate;
    constexpr int held = HV > 0 ? 4 * HV : 1;
    vfloatu g[held];
    const auto gate = [&] (int v) -> vfloatu& { return HV > 0 ? g[v] : *reinterpret_cast<vfloatu*> (a.gates + lanes * v); };
    for (int v = 0; v < vectors; ++v)
        gate (v) = loadv (a.bias + lanes * v);
    const float* column = a.weightsByColumn;
    for (int c = 0; c < a.inputs + a.hidden; ++c, column += lanes * vectors)
    {
        const vfloat s = splat (c < a.inputs ? a.x[c * a.xStride + t] : a.hiddenState[c - a.inputs]);
        for (int v = 0; v < vectors; ++v)
            gate (v) = gate (v) + roundedProduct (loadv (column + lanes * v), s);
    }
    // tanh (g) = 2 sigmoid (2 g) - 1, so one sigmoid serves every gate.
    for (int v = 2 * perGate; v < 3 * perGate; ++v)
        gate (v) = gate (v) * splat (2.0f);
    for (int v = 0; v < vectors; ++v)
        gate (v) = vsigmoid (gate (v));
    for (int v = 0; v < perGate; ++v)
    {
        float* cell = a.cellState + lanes * v;
        const vfloat next = roundedProduct (gate (perGate + v), loadv (cell))
                            + roundedProduct (gate (v), splat (2.0f) * gate (2 * perGate + v) - splat (1.0f));
        storev (cell, next);
        storev (a.hiddenState + lanes * v, gate (3 * perGate + v) * vtanhRational (next));
    }
    for (int r = 0; r < a.hidden; ++r)
        a.out[r * a.outStride + t] = a.hiddenState[r];
}

template <int HV>
void lstmLayerRun (const LstmLayerArgs& a, int n) noexcept
{
    for (int t = 0; t < n; ++t)
        lstmFrame<HV> (a, t);
}

void lstmLayerImpl (const LstmLayerArgs& a, int n) noexcept
{
    switch (a.paddedHidden / lanes)
    {
        case 1: lstmLayerRun<1> (a, n); break;
        case 2: lstmLayerRun<2> (a, n); break;
        default: lstmLayerRun<0> (a, n); break;
    }
}
} // namespace
