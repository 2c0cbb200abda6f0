#pragma once

// The compile-time convolution shapes of each group; a group's file instantiates its list alone.
// Include after a lanes header and VectorOps.h.

#include "capture/nam/kernels/detail/ConvTiles.h"
#include "capture/nam/kernels/detail/KernelParts.h"

namespace
{
template <int COLS, int TAPS>
struct Shape
{
    static quillmark::nam::kernels::ConvFunction kernelFor (int cols, int taps) noexcept
    {
        return cols == COLS && taps == TAPS ? convShape<COLS, TAPS> : nullptr;
    }
};

template <typename... Shapes>
struct ShapeList
{
    static quillmark::nam::kernels::ConvFunction kernelFor (int cols, int taps) noexcept
    {
        quillmark::nam::kernels::ConvFunction kernel = nullptr;
        ((kernel = kernel != nullptr ? kernel : Shapes::kernelFor (cols, taps)), ...);
        return kernel;
    }
};

using quillmark::nam::kernels::detail::ShapeGroup;

// Standard, lite, feather and nano sizes (16/8, 12/6, 8/4, 4/2 channels; kernel 3 and 1x1 mixers),
// the A2 kernels (6 and 15 taps on 3 or 8 channels, head 16 taps on 1), single-input mixers and the
// ConvNet blocks (kernel 2).
template <ShapeGroup>
struct ShapesOf;

template <>
struct ShapesOf<ShapeGroup::wide>
{
    using List = ShapeList<Shape<16, 3>, Shape<16, 1>, Shape<12, 3>, Shape<12, 1>, Shape<16, 2>>;
};

template <>
struct ShapesOf<ShapeGroup::eight>
{
    using List = ShapeList<Shape<8, 3>, Shape<8, 1>, Shape<8, 6>, Shape<8, 15>, Shape<8, 2>>;
};

template <>
struct ShapesOf<ShapeGroup::mid>
{
    using List = ShapeList<Shape<6, 3>, Shape<6, 1>, Shape<4, 3>, Shape<4, 1>, Shape<4, 2>>;
};

template <>
struct ShapesOf<ShapeGroup::narrow>
{
    using List = ShapeList<Shape<2, 3>, Shape<2, 1>, Shape<3, 6>, Shape<3, 15>, Shape<3, 3>, Shape<3, 1>>;
};

template <>
struct ShapesOf<ShapeGroup::single>
{
    using List = ShapeList<Shape<1, 16>, Shape<1, 3>, Shape<1, 1>, Shape<1, 2>>;
};
} // namespace
