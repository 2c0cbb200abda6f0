#include "capture/nam/kernels/detail/BaselineLanes.h"
#include "capture/nam/kernels/detail/ConvShapesSingleBody.h"
