#pragma once

// The AVX2/FMA build: 32-byte vectors, fused multiply-add. Included first by each *Avx2.cpp kernel
// source (compiled with -mavx2 -mfma), before the kernel bodies.

#include "capture/nam/kernels/detail/KernelParts.h"

#include <immintrin.h>

namespace
{
constexpr quillmark::nam::kernels::detail::Isa isa = quillmark::nam::kernels::detail::Isa::avx2;

constexpr const char* buildName = "avx2-fma";

constexpr int laneBytes = 32;

inline float madd (float a, float b, float c) noexcept { return __builtin_fmaf (a, b, c); }

typedef float vfloat __attribute__ ((vector_size (laneBytes)));
inline vfloat madd (vfloat a, vfloat b, vfloat c) noexcept
{
    return (vfloat) _mm256_fmadd_ps ((__m256) a, (__m256) b, (__m256) c);
}
inline vfloat minLanes (vfloat a, vfloat b) noexcept { return (vfloat) _mm256_min_ps ((__m256) a, (__m256) b); }
inline vfloat maxLanes (vfloat a, vfloat b) noexcept { return (vfloat) _mm256_max_ps ((__m256) a, (__m256) b); }
// The first count lanes (0 < count < 8) from memory and the rest zero, and the first count lanes back;
// memory past them is not touched.
inline __m256i firstLanes (int count) noexcept
{
    return _mm256_cmpgt_epi32 (_mm256_set1_epi32 (count), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7));
}
inline vfloat loadPart (const float* p, int count) noexcept { return (vfloat) _mm256_maskload_ps (p, firstLanes (count)); }
inline void storePart (float* p, vfloat v, int count) noexcept { _mm256_maskstore_ps (p, firstLanes (count), (__m256) v); }
} // namespace
