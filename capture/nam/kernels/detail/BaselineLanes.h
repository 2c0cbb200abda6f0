#pragma once

// The x86-64-v2 build: 16-byte vectors, multiply-add as a multiply then an add. Included first by
// each baseline kernel source, before the kernel bodies.

#include "capture/nam/kernels/detail/KernelParts.h"

#include <xmmintrin.h>

// 256-bit vectors in this build are split by the compiler; they never cross a call boundary
// (everything is inlined into the exported kernels), so the ABI note does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace
{
constexpr quillmark::nam::kernels::detail::Isa isa = quillmark::nam::kernels::detail::Isa::baseline;

constexpr const char* buildName = "x86-64-v2";

constexpr int laneBytes = 16;

inline float madd (float a, float b, float c) noexcept { return a * b + c; }

typedef float vfloat __attribute__ ((vector_size (laneBytes)));
inline vfloat madd (vfloat a, vfloat b, vfloat c) noexcept { return a * b + c; }
inline vfloat minLanes (vfloat a, vfloat b) noexcept { return (vfloat) _mm_min_ps ((__m128) a, (__m128) b); }
inline vfloat maxLanes (vfloat a, vfloat b) noexcept { return (vfloat) _mm_max_ps ((__m128) a, (__m128) b); }
// The first count lanes (0 < count < 4) from memory and the rest zero, and the first count lanes back.
inline vfloat loadPart (const float* p, int count) noexcept
{
    vfloat v {};
    for (int i = 0; i < count; ++i)
        v[i] = p[i];
    return v;
}
inline void storePart (float* p, vfloat v, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        p[i] = v[i];
}
} // namespace
