#pragma once

#include "capture/rig/ControlValues.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillmark::rigplayer
{
/** One captured position of the gain control. */
struct SweepPoint
{
    std::uint64_t file = 0; ///< index in the capture set's files
    double position = 0.0;
};

struct SweepBracket
{
    int lower = -1;
    int upper = -1;
    double blend = 0.0;       ///< weight of upper, 0..1
    double overshootDb = 0.0; ///< slope x distance beyond the captured range; 0 inside it
};

/** The captures bracketing a gain value, among those taken at the current other settings. */
struct SweepPlan
{
    std::vector<SweepPoint> points; ///< ascending, one per distinct position
    SweepBracket at;                ///< indices into points
    SweepBracket files;             ///< the same bracket as capture file indices
    double value = 0.0;
};

/** Blend of the upper capture at fraction t between two positions: a linear ramp of `width`
    around the `pivot` (both clamped), a step at the pivot with width 0. */
[[nodiscard]] double sweepBlend (double t, double pivot, double width) noexcept;

[[nodiscard]] SweepPlan planSweep (const meridian::device::CaptureSet& set, const CaptureSettings& settings,
                                   const std::string& gainControl, double value, double pivot, double width, double slope);
} // namespace quillmark::rigplayer
