// The x86-64-v2 build's table: its element-wise and plain layer kernels here, the compile-time-sized
// convolution kernels in the ConvShapes*.cpp files not ending in Avx2.

#include "capture/nam/kernels/detail/BaselineLanes.h"
#include "capture/nam/kernels/detail/VectorOps.h"
#include "capture/nam/kernels/detail/ElementMath.h"
#include "capture/nam/kernels/detail/PlainLayerTiles.h"
#include "capture/nam/kernels/detail/ElementwiseKernels.h"
#include "capture/nam/kernels/detail/LstmKernels.h"
#include "capture/nam/kernels/detail/BuildTable.h"
