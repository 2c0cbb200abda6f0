// The AVX2/FMA build's table: its element-wise and plain layer kernels here, the compile-time-sized
// convolution kernels in the ConvShapes*Avx2.cpp files.

#include "capture/nam/kernels/detail/Avx2Lanes.h"
#include "capture/nam/kernels/detail/VectorOps.h"
#include "capture/nam/kernels/detail/ElementMath.h"
#include "capture/nam/kernels/detail/PlainLayerTiles.h"
#include "capture/nam/kernels/detail/ElementwiseKernels.h"
#include "capture/nam/kernels/detail/LstmKernels.h"
#include "capture/nam/kernels/detail/BuildTable.h"
