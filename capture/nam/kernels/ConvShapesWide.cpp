#include "capture/nam/kernels/detail/BaselineLanes.h"
#include "capture/nam/kernels/detail/VectorOps.h"
#include "capture/nam/kernels/detail/ConvShapeGroups.h"

namespace quillmark::nam::kernels::detail
{
template <>
ConvFunction convForShapeGroup<isa, ShapeGroup::wide> (int cols, int taps) noexcept
{
    return ShapesOf<ShapeGroup::wide>::List::kernelFor (cols, taps);
}
} // namespace quillmark::nam::kernels::detail
