#pragma once

// Vector types and loads of one kernel build, written with the compiler's vector extensions. Include
// a lanes header (BaselineLanes.h or Avx2Lanes.h) first: it gives laneBytes, madd, minLanes and maxLanes.

namespace
{
typedef float vfloat __attribute__ ((vector_size (laneBytes)));
typedef int vint __attribute__ ((vector_size (laneBytes)));
typedef float vfloatu __attribute__ ((vector_size (laneBytes), aligned (4), may_alias));
constexpr int lanes = laneBytes / 4;

inline vfloat loadv (const float* p) noexcept { return *reinterpret_cast<const vfloatu*> (p); }
inline void storev (float* p, vfloat v) noexcept { *reinterpret_cast<vfloatu*> (p) = v; }
// s - 0, not 0 + s: the add is an instruction the compiler must keep (0 + -0 is +0), while s - 0 is s
// for every s, so the splat is a bare broadcast (straight from memory for a weight).
inline vfloat splat (float s) noexcept { return s - vfloat {}; }
inline vfloat select (vint mask, vfloat whenSet, vfloat otherwise) noexcept
{
    return (vfloat) ((mask & (vint) whenSet) | (~mask & (vint) otherwise));
}
// a < b ? a : b and a > b ? a : b, lane by lane (NaN or equal: b), as the lanes header's one-instruction
// minimum and maximum.
inline vfloat vmin (vfloat a, vfloat b) noexcept { return minLanes (a, b); }
inline vfloat vmax (vfloat a, vfloat b) noexcept { return maxLanes (a, b); }
} // namespace
