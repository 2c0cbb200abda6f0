#include "capture/nam/kernels/detail/Avx2Lanes.h"
#include "capture/nam/kernels/detail/ConvShapesSingleBody.h"
