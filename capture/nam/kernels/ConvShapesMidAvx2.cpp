#include "capture/nam/kernels/detail/Avx2Lanes.h"
#include "capture/nam/kernels/detail/VectorOps.h"
#include "capture/nam/kernels/detail/ConvShapeGroups.h"

namespace quillmark::nam::kernels::detail
{
template <>
ConvFunction convForShapeGroup<isa, ShapeGroup::mid> (int cols, int taps) noexcept
{
    return ShapesOf<ShapeGroup::mid>::List::kernelFor (cols, taps);
}
} // namespace quillmark::nam::kernels::detail
