/*
 * Finds which captures to play for a gain value and how to mix them. planSweep gathers the files
 * whose other settings match, one per gain position, sorts them and brackets the value. sweepBlend
 * then turns the place between the two neighbours into the weight of the upper one. If nothing
 * fits, the indices stay at -1, which callers must check.
 */
#include "capture/rig/SweepPlan.h"

#include <algorithm>
#include <cmath>

namespace quillmark::rigplayer
{
double sweepBlend (double t, double pivot, double width) noexcept
{
    const double c = std::clamp (pivot, 0.01, 0.99);
    const double w = std::clamp (width, 0.0, 1.0);
    // Each side of the pivot covers half of the blend, so the pivot itself gives 0.5. With pivot
    // and width 0.5 the ramp runs from 0.25 to 0.75, and t = 0.375 gives 0.25.
    const double left = c * w, right = (1.0 - c) * w;
    if (left <= 0.0 && right <= 0.0)
        return t < c ? 0.0 : 1.0;
    if (t < c)
        return left <= 0.0 ? 0.0 : std::clamp ((t - (c - left)) * 0.5 / left, 0.0, 0.5);
    return right <= 0.0 ? 1.0 : std::clamp ((t - c) * 0.5 / right + 0.5, 0.5, 1.0);
}

SweepPlan planSweep (const meridian::device::CaptureSet& set, const CaptureSettings& settings,
                     const std::string& gainControl, double value, double pivot, double width, double slope)
{
    SweepPlan plan;
    plan.value = value;
    // Without a gain control only an exact match counts; it fills both file indices, while the
    // bracket into points stays at -1.
    if (gainControl.empty())
    {
        if (const auto* exact = findExactCapture (set.files, settings))
            plan.files.lower = plan.files.upper = (int) (exact - set.files.data());
        return plan;
    }

    static const std::string none;
    const auto setting = [] (const CaptureSettings& map, const std::string& key) -> const std::string&
    {
        const auto it = map.find (key);
        return it == map.end() ? none : it->second;
    };

    for (size_t k = 0; k < set.files.size(); ++k)
    {
        const auto& file = set.files[k];
        const auto it = file.settings.find (gainControl);
        if (it == file.settings.end())
            continue;
        const int p = parsePosition (it->second);
        if (p < 0)
            continue;
        bool matches = true;
        for (const auto& control : set.controls)
            if (control.name != gainControl && setting (file.settings, control.name) != setting (settings, control.name))
            {
                matches = false;
                break;
            }
        if (! matches)
            continue;
        // When two files share a position, the one listed first is kept.
        const bool listed = std::any_of (plan.points.begin(), plan.points.end(),
                                         [p] (const SweepPoint& point) { return std::lround (point.position) == p; });
        if (! listed)
            plan.points.push_back ({ (std::uint64_t) k, (double) p });
    }
    if (plan.points.empty())
        return plan;

    std::stable_sort (plan.points.begin(), plan.points.end(),
                      [] (const SweepPoint& a, const SweepPoint& b) { return a.position < b.position; });
    const int n = (int) plan.points.size();
    const double lo = plan.points.front().position, hi = plan.points.back().position;
    // Outside the captured range the end capture plays alone and the distance becomes level: at
    // slope 0.5, a value of 1 below a lowest position of 2 gives -0.5 dB.
    if (value <= lo)
        plan.at = { 0, 0, 0.0, slope * (value - lo) };
    else if (value >= hi)
        plan.at = { n - 1, n - 1, 0.0, slope * (value - hi) };
    else
    {
        int j = 0;
        // Stops at the last pair at the latest, so j + 1 stays valid. A value on an inner point
        // makes it the lower one: 5 among 2, 5 and 8 gives j = 1 and t = 0.
        while (j + 1 < n - 1 && plan.points[(size_t) j + 1].position <= value)
            ++j;
        const double span = plan.points[(size_t) j + 1].position - plan.points[(size_t) j].position;
        const double t = span > 0.0 ? (value - plan.points[(size_t) j].position) / span : 0.0;
        plan.at = { j, j + 1, sweepBlend (t, pivot, width), 0.0 };
    }
    plan.files = plan.at;
    plan.files.lower = (int) plan.points[(size_t) plan.at.lower].file;
    plan.files.upper = (int) plan.points[(size_t) plan.at.upper].file;
    return plan;
}
} // namespace quillmark::rigplayer
