#pragma once

#include "capture/nam/kernels/Kernels.h"

namespace quillmark::nam::kernels::detail
{
/** The instruction set of a kernel build. A build is a set of sources: KernelsBaseline.cpp and the
    ConvShapes*.cpp files, or the same names ending in Avx2.cpp (compiled with -mavx2 -mfma); the
    compile-time-sized convolution kernels are spread over several files so each compiles quickly. */
enum class Isa
{
    baseline,
    avx2
};

/** The compile-time convolution shapes, by the file that holds their kernels. */
enum class ShapeGroup
{
    wide, // 16 and 12 inputs
    eight, // 8 inputs
    mid, // 6 and 4 inputs
    narrow, // 3 and 2 inputs
    single // 1 input
};

/** The compile-time-sized convolution kernel of a shape in the group, or null when the group does
    not hold the shape; a shape is in one group at most. */
template <Isa, ShapeGroup>
ConvFunction convForShapeGroup (int cols, int taps) noexcept;

/** The convolution kernel for any shape, sized at run time. */
template <Isa>
ConvFunction convForAnyShape() noexcept;

/** The table of a build. */
template <Isa>
const Table& table() noexcept;
} // namespace quillmark::nam::kernels::detail
