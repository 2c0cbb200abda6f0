#pragma once

// The single-shape group and the catch-all kernel of one kernel build. Include a lanes header
// (BaselineLanes.h or Avx2Lanes.h) first: it gives isa. One file per build includes this one.
#include "capture/nam/kernels/detail/VectorOps.h"
#include "capture/nam/kernels/detail/ConvShapeGroups.h"

namespace quillmark::nam::kernels::detail
{
template <>
ConvFunction convForShapeGroup<isa, ShapeGroup::single> (int cols, int taps) noexcept
{
    return ShapesOf<ShapeGroup::single>::List::kernelFor (cols, taps);
}

template <>
ConvFunction convForAnyShape<isa>() noexcept
{
    return convShape<0, 0>;
}
} // namespace quillmark::nam::kernels::detail
