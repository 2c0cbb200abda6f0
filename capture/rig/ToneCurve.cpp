/*
 * Turns tone and blend settings into frequency curves in dB and mixing gains. toneControlCurve
 * picks or interpolates one control's curve on that control's own grid, and replaces the parts
 * that should not be relied on with the nearest usable value. sumToneCurves resamples those curves
 * through curveAt onto a shared analysis grid and adds them up. dryCurveOf and blendLaw do the
 * matching work for a blend: the filter curve of its dry path and the two gains.
 */
#include "capture/rig/ToneCurve.h"

#include "capture/rig/ControlValues.h"

#include <algorithm>
#include <cmath>

namespace quillmark::rigplayer
{
namespace device = meridian::device;

// Spaces 121 points evenly in log frequency, 40 to a decade, so index 40 is 200 Hz. The last is
// set outright because pow() may miss 20000 by a rounding error.
std::vector<double> analysisFrequencies()
{
    std::vector<double> f (121);
    for (int i = 0; i < 121; ++i)
        f[(size_t) i] = 20.0 * std::pow (1000.0, i / 120.0);
    f.back() = 20000.0;
    return f;
}

std::vector<double> controlGrid (const device::Grid& grid)
{
    if (grid.points < 1)
        return {};
    // At least two points, or the division by n - 1 below would be by zero.
    const int n = std::max (2, grid.points);
    std::vector<double> g ((size_t) n);
    for (int i = 0; i < n; ++i)
        g[(size_t) i] = grid.fLo * std::pow (grid.fHi / grid.fLo, (double) i / (double) (n - 1));
    return g;
}

// Holds the values at loIndex and hiIndex out to the ends: with five points and limits 1 and 3,
// point 0 copies point 1 and point 4 copies point 3. The Hz limits only help decide whether the
// range is set and consistent; they do not pick indices. A range that contradicts itself flattens
// the curve to 0 dB.
void applyTrusted (std::vector<double>& curve, const device::Trusted& t)
{
    if (! (t.levels > 1 && (t.loIndex != 0 || t.hiIndex != 0 || t.loHz > 0.0 || t.hiHz > 0.0)) || curve.empty())
        return;
    if (t.hiIndex < t.loIndex || (t.hiHz > 0.0 && t.loHz >= t.hiHz))
    {
        std::fill (curve.begin(), curve.end(), 0.0);
        return;
    }
    const int last = (int) curve.size() - 1;
    const int lo = std::clamp (t.loIndex, 0, last), hi = std::clamp (t.hiIndex, 0, last);
    for (int i = 0; i < lo; ++i)
        curve[(size_t) i] = curve[(size_t) lo];
    for (int i = hi + 1; i <= last; ++i)
        curve[(size_t) i] = curve[(size_t) hi];
}

// Does the same as applyTrusted with limits in Hz on an ascending grid. Reversed positive limits
// give a flat 0 dB curve. An end with no grid point inside its limit is left as it is.
std::vector<double> holdOutside (const std::vector<double>& curve, const std::vector<double>& grid, double lo, double hi)
{
    if (curve.size() != grid.size())
        return curve;
    if (lo >= hi && lo > 0.0 && hi > 0.0)
        return std::vector<double> (curve.size(), 0.0);
    if (! (lo < hi) || curve.empty())
        return curve;
    auto out = curve;
    size_t first = 0;
    while (first < grid.size() && grid[first] < lo)
        ++first;
    if (first > 0 && first < grid.size())
        for (size_t i = 0; i < first; ++i)
            out[i] = out[first];
    size_t lastIndex = grid.size();
    for (size_t i = grid.size(); i-- > 0;)
        if (grid[i] <= hi)
        {
            lastIndex = i;
            break;
        }
    if (lastIndex < grid.size())
        for (size_t i = lastIndex + 1; i < grid.size(); ++i)
            out[i] = out[lastIndex];
    return out;
}

// Interpolates dB linearly over log frequency: from 0 dB at 100 Hz to 6 dB at 400 Hz, 200 Hz gives
// 3 dB. Both vectors must be non-empty, equally long and ascending; outside the grid the end
// values hold.
double curveAt (const std::vector<double>& v, const std::vector<double>& g, double f) noexcept
{
    if (f <= g.front())
        return v.front();
    if (f >= g.back())
        return v.back();
    size_t j = 1;
    while (j < g.size() && g[j] < f)
        ++j;
    // Repeated grid points would make the logarithm below 0 and divide by it.
    if (g[j - 1] >= g[j])
        return v[j - 1];
    return v[j - 1] + (v[j] - v[j - 1]) * std::log (f / g[j - 1]) / std::log (g[j] / g[j - 1]);
}

std::vector<double> toneControlCurve (const device::Tone& tone, const std::string& setting, const std::vector<double>& grid)
{
    // Values below 50 Hz are replaced by the one at the first grid point from 50 Hz up; the upper
    // limit is the grid's own end.
    const auto shaped = [&] (std::vector<double> curve)
    { return grid.empty() ? curve : holdOutside (curve, grid, 50.0, grid.back()); };

    double x = 0.0;
    if (knobPosition (tone.sweep, setting, x))
    {
        if (tone.positions.empty() || grid.empty())
            return {};
        std::vector<std::vector<double>> curves;
        std::vector<double> norms;
        for (const auto& p : tone.positions)
            if (p.db.size() == grid.size())
            {
                curves.push_back (p.db);
                applyTrusted (curves.back(), tone.trusted);
                norms.push_back (p.norm);
            }
        if (curves.empty())
            return {};
        if (curves.size() == 1 || x <= norms.front())
            return shaped (curves.front());
        if (x >= norms.back())
            return shaped (curves.back());
        size_t i = curves.size() - 1;
        for (size_t k = 1; k < curves.size(); ++k)
            if (x <= norms[k])
            {
                i = k;
                break;
            }
        // Mixes in dB between neighbours: norms of 0 and 0.5 with x = 0.2 give t = 0.4. Positions
        // that nearly coincide use the lower curve instead of dividing by almost zero.
        const double span = norms[i] - norms[i - 1];
        const double t = span > 1e-12 ? (x - norms[i - 1]) / span : 0.0;
        const size_t n = std::min (curves[i - 1].size(), curves[i].size());
        std::vector<double> mixed (n);
        for (size_t k = 0; k < n; ++k)
            mixed[k] = curves[i - 1][k] + t * (curves[i][k] - curves[i - 1][k]);
        return shaped (mixed);
    }

    for (const auto& p : tone.positions)
        if (p.value == setting && p.db.size() == grid.size())
        {
            auto curve = p.db;
            applyTrusted (curve, tone.trusted);
            return shaped (curve);
        }
    return {};
}

// Adds dB, which equals multiplying the gains of filters in series: +3 and -1 give +2. Tones with
// bands and frequency selectors are skipped because RigPlayer handles them in rebuildBands. False
// tells the caller that no tone had a curve, which differs from a sum that happens to be flat.
bool sumToneCurves (const std::vector<device::Tone>& tones, device::TextMap& settings, int placement,
                    const std::vector<double>& analysis, std::vector<double>& sum)
{
    sum.assign (analysis.size(), 0.0);
    bool found = false;
    for (const auto& tone : tones)
    {
        if (placementCode (tone.placement) != placement || tone.positions.empty())
            continue;
        if (std::any_of (tone.positions.begin(), tone.positions.end(), [] (const auto& p) { return ! p.bands.empty(); }))
            continue;
        if (tone.sections.empty() && tone.positions.front().hz > 0.0)
            continue;
        const auto grid = controlGrid (tone.grid);
        const auto curve = toneControlCurve (tone, settings[tone.name], grid);
        if (curve.empty())
            continue;
        found = true;
        if (grid.empty() || curve.size() != grid.size())
            continue;
        for (size_t i = 0; i < analysis.size(); ++i)
            sum[i] += curveAt (curve, grid, analysis[i]);
    }
    return found;
}

std::vector<double> dryCurveOf (const device::Blend& blend, const std::vector<double>& grid)
{
    if (grid.empty() || blend.dry.size() != grid.size())
        return {};
    auto curve = blend.dry;
    applyTrusted (curve, blend.trusted);
    return holdOutside (curve, grid, 50.0, grid.back());
}

BlendGains blendLaw (const device::Blend& blend, const std::string& text)
{
    // Levels of -120 dB and below become exactly 0, so a muted path is truly silent.
    const auto g = [] (double db) { return db <= -120.0 ? 0.0 : std::pow (10.0, db / 20.0); };
    const double level = g (blend.dryLevelDb);
    const double sign = blend.polarity < 0 ? -1.0 : 1.0;
    const auto& ps = blend.positions;

    double x = 0.0;
    if (blend.sweep > 0 && knobPosition (blend.sweep, text, x))
    {
        if (ps.empty())
            return {};
        const auto end = [&] (const device::BlendPosition& p) { return BlendGains { g (p.dryDb) * level, g (p.wetDb) }; };
        // Interpolates the linear gains, not the dB values: halfway between 0 dB and -120 dB gives
        // 0.5, where a mix in dB would give 0.001. The polarity is applied to the dry gain
        // afterwards.
        BlendGains out;
        if (x <= ps.front().norm || ps.size() == 1)
            out = end (ps.front());
        else if (x >= ps.back().norm)
            out = end (ps.back());
        else
        {
            size_t i = ps.size() - 1;
            for (size_t k = 1; k < ps.size(); ++k)
                if (x <= ps[k].norm)
                {
                    i = k;
                    break;
                }
            const double span = ps[i].norm - ps[i - 1].norm;
            const double t = span > 1e-12 ? (x - ps[i - 1].norm) / span : 0.0;
            const auto lo = end (ps[i - 1]), hi = end (ps[i]);
            out = { lo.dry + t * (hi.dry - lo.dry), lo.wet + t * (hi.wet - lo.wet) };
        }
        out.dry *= sign;
        return out;
    }
    // Text that is not a knob position must equal a position's value, and its gains are used
    // without interpolation.
    for (const auto& p : ps)
        if (p.value == text)
            return { sign * g (p.dryDb) * level, g (p.wetDb) };
    return {};
}
} // namespace quillmark::rigplayer
