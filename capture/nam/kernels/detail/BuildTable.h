#pragma once

// The table of one build, gathered from its sources. Included once, by KernelsBaseline.cpp or
// KernelsAvx2.cpp, after a lanes header, VectorOps.h, ElementMath.h, PlainLayerTiles.h,
// ElementwiseKernels.h and LstmKernels.h.

#include "capture/nam/kernels/detail/KernelParts.h"

#include <cstddef>
#include <initializer_list>

namespace
{
using quillmark::nam::kernels::ConvArgs;

quillmark::nam::kernels::ConvFunction convForImpl (int cols, int taps) noexcept
{
    using quillmark::nam::kernels::detail::convForShapeGroup;
    using quillmark::nam::kernels::detail::ShapeGroup;
    for (const auto group : { convForShapeGroup<isa, ShapeGroup::wide>, convForShapeGroup<isa, ShapeGroup::eight>,
                              convForShapeGroup<isa, ShapeGroup::mid>, convForShapeGroup<isa, ShapeGroup::narrow>,
                              convForShapeGroup<isa, ShapeGroup::single> })
        if (const auto kernel = group (cols, taps))
            return kernel;
    return quillmark::nam::kernels::detail::convForAnyShape<isa>();
}

void convImpl (const float* w, const float* bias, int rows, int cols, int taps, int dilation, const float* x,
               std::ptrdiff_t xStride, float* y, std::ptrdiff_t yStride, int n, bool add) noexcept
{
    const ConvArgs a { w, bias, rows, cols, taps, dilation, x, xStride, y, yStride, add ? y : nullptr, yStride, nullptr, 0, nullptr, 0,
                       nullptr, 0, PlainActivation::identity, 0.0f };
    convForImpl (cols, taps) (a, n);
}

void convAccumulateImpl (const float* w, int rows, int cols, int taps, int dilation, const float* x,
                         std::ptrdiff_t xStride, float* y, std::ptrdiff_t yStride, int n) noexcept
{
    convImpl (w, nullptr, rows, cols, taps, dilation, x, xStride, y, yStride, n, true);
}

void convApplyImpl (const float* w, const float* bias, int rows, int cols, int taps, int dilation, const float* x,
                    std::ptrdiff_t xStride, float* y, std::ptrdiff_t yStride, int n, bool add) noexcept
{
    convImpl (w, bias, rows, cols, taps, dilation, x, xStride, y, yStride, n, add);
}

PlainLayerFunction plainLayerForImpl (int channels, int taps, PlainActivation activation) noexcept
{
    switch (channels)
    {
        case 1: return plainLayerForChannels<1> (taps, activation);
        case 2: return plainLayerForChannels<2> (taps, activation);
        case 3: return plainLayerForChannels<3> (taps, activation);
        case 4: return plainLayerForChannels<4> (taps, activation);
        default: return nullptr;
    }
}

void plainLayerImpl (const PlainLayerArgs& a, int n) noexcept
{
    if (const auto run = plainLayerForImpl (a.channels, a.taps, a.activation))
        run (a, n);
}

const quillmark::nam::kernels::Table builtTable { convAccumulateImpl, convApplyImpl, plainLayerImpl, plainLayerForImpl, convForImpl, firImpl, tanhInPlaceImpl, tanhAccumulateImpl, sigmoidInPlaceImpl,
                                                    lstmLayerImpl, buildName };
} // namespace

namespace quillmark::nam::kernels::detail
{
template <>
const Table& table<isa>() noexcept
{
    return builtTable;
}
} // namespace quillmark::nam::kernels::detail
