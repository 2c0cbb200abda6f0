#pragma once

#include "capture/devices/PackRecords.h"

#include <vector>

namespace quillmark::rigplayer
{
/** The 121 analysis frequencies 20 x 1000^(i/120) Hz, the last exactly 20000. */
[[nodiscard]] std::vector<double> analysisFrequencies();

/** A control's frequency grid: none for points < 1, else max(points, 2) log-spaced points. */
[[nodiscard]] std::vector<double> controlGrid (const meridian::device::Grid& grid);

/** Holds a curve flat outside its trusted index range, or zeros it when the range contradicts itself. */
void applyTrusted (std::vector<double>& curve, const meridian::device::Trusted& trusted);

/** The curve held flat below lo and above hi; zeros when lo >= hi (both positive). */
[[nodiscard]] std::vector<double> holdOutside (const std::vector<double>& curve, const std::vector<double>& grid,
                                               double lo, double hi);

/** A curve given on `grid` read at F: held at the ends, log-frequency interpolation between. */
[[nodiscard]] double curveAt (const std::vector<double>& curve, const std::vector<double>& grid, double f) noexcept;

/** The curve (on the control's grid) of a db-curve tone control at its setting; empty when it
    gives none. */
[[nodiscard]] std::vector<double> toneControlCurve (const meridian::device::Tone& tone, const std::string& setting,
                                                    const std::vector<double>& grid);

/** The sum on `analysis` of the db-curve controls of a placement; false when none gave a curve.
    Missing settings are created empty. */
bool sumToneCurves (const std::vector<meridian::device::Tone>& tones, meridian::device::TextMap& settings,
                    int placement, const std::vector<double>& analysis, std::vector<double>& sum);

/** The dry curve of a blend control on its own grid, shaped; empty when it has none. */
[[nodiscard]] std::vector<double> dryCurveOf (const meridian::device::Blend& blend, const std::vector<double>& grid);

struct BlendGains
{
    double dry = 0.0;
    double wet = 1.0;
};

/** Dry and wet gains of a blend control at a setting: a knob interpolates its positions linearly
    in gain, a named position is taken as it is; (0, 1) when nothing applies. */
[[nodiscard]] BlendGains blendLaw (const meridian::device::Blend& blend, const std::string& text);
} // namespace quillmark::rigplayer
