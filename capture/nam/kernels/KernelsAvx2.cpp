#include "capture/nam/kernels/Kernels.h"

#include <immintrin.h>

namespace
{
constexpr int laneBytes = 32;

inline float madd (float a, float b, float c) noexcept { return __builtin_fmaf (a, b, c); }

typedef float vfloat __attribute__ ((vector_size (laneBytes)));
inline vfloat madd (vfloat a, vfloat b, vfloat c) noexcept
{
    return (vfloat) _mm256_fmadd_ps ((__m256) a, (__m256) b, (__m256) c);
}

#include "capture/nam/kernels/KernelsBody.h"

const quillmark::nam::kernels::Table table { convAccumulateImpl, convApplyImpl, plainLayerImpl, plainLayerForImpl, convForImpl, firImpl, tanhInPlaceImpl, tanhAccumulateImpl, sigmoidInPlaceImpl, "avx2-fma" };
} // namespace

namespace quillmark::nam::kernels::detail
{
const Table& avx2Table() noexcept { return table; }
} // namespace quillmark::nam::kernels::detail
