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
// memory past them is not touched. The store is plain: on some processors a masked store costs many
// times a masked load.
inline vfloat loadPart (const float* p, int count) noexcept
{
    const __m256i first = _mm256_cmpgt_epi32 (_mm256_set1_epi32 (count), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7));
    return (vfloat) _mm256_maskload_ps (p, first);
}
inline void storePart (float* p, vfloat v, int count) noexcept
{
    // Four, two and one lanes by plain stores (the count is the same for a whole block, so the
    // branches are foreseen).
    __m128 part = _mm256_castps256_ps128 ((__m256) v);
    if (count >= 4)
    {
        _mm_storeu_ps (p, part);
        part = _mm256_extractf128_ps ((__m256) v, 1);
        p += 4;
        count -= 4;
    }
    if (count >= 2)
    {
        _mm_storel_pi (reinterpret_cast<__m64*> (p), part);
        part = _mm_movehl_ps (part, part);
        p += 2;
        count -= 2;
    }
    if (count >= 1)
        _mm_store_ss (p, part);
}
} // namespace
