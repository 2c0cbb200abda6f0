#pragma once

// Vector types and loads of one kernel build, written with the compiler's vector extensions. Include
// a lanes header (BaselineLanes.h or Avx2Lanes.h) first: it gives laneBytes and madd.

namespace
{
typedef float vfloat __attribute__ ((vector_size (laneBytes)));
typedef int vint __attribute__ ((vector_size (laneBytes)));
typedef float vfloatu __attribute__ ((vector_size (laneBytes), aligned (4), may_alias));
constexpr int lanes = laneBytes / 4;

inline vfloat loadv (const float* p) noexcept { return *reinterpret_cast<const vfloatu*> (p); }
inline void storev (float* p, vfloat v) noexcept { *reinterpret_cast<vfloatu*> (p) = v; }
inline vfloat splat (float s) noexcept { return vfloat {} + s; }
inline vfloat select (vint mask, vfloat whenSet, vfloat otherwise) noexcept
{
    return (vfloat) ((mask & (vint) whenSet) | (~mask & (vint) otherwise));
}
inline vfloat vmin (vfloat a, vfloat b) noexcept { return select ((vint) (a < b), a, b); }
inline vfloat vmax (vfloat a, vfloat b) noexcept { return select ((vint) (a > b), a, b); }
} // namespace
