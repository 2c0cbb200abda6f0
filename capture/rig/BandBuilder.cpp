/*
 * Turns tone controls and their current settings into a cascade of equaliser sections.
 * buildBandSet() walks the tones of one placement: a switch contributes the fixed bands of its
 * selected position, while a knob is converted to a deflection that scales the gain, frequency and
 * Q of its sections. A section may take its frequency from another control through
 * lookupFrequency(). Both paths end in designBand(), and the sections run in the order of the
 * tones.
 */
#include "capture/rig/BandBuilder.h"

#include "capture/rig/ControlValues.h"
#include "dsp/math/Prewarp.h"

#include <algorithm>
#include <cmath>

namespace quillmark::rigplayer
{
namespace device = meridian::device;

BandCoefficients designBand (int shape, double hz, double q, double gainDb, double pivot, double rate) noexcept
{
    const double fs = rate > 0.0 ? rate : 48000.0;
    // The inner max keeps the upper bound from falling below the lower one at very low rates,
    // which std::clamp does not allow.
    const double f = std::clamp (hz, 10.0, std::max (10.0, 0.49 * fs));
    // std::clamp passes NaN through, so NaN is replaced separately, here and for q.
    const double w = meridian::dsp::dspmath::radiansPerSample (std::isnan (f) ? 10.0 : f, fs);
    // A is the square root of the linear gain: 20 dB gives A = 3.16, and a bell reaches A * A = 10
    // at its centre.
    const double A = std::pow (10.0, gainDb / 40.0);
    const double Q = std::clamp (std::isnan (q) ? 0.05 : q, 0.05, 20.0);
    const double alpha = std::sin (w) / (2.0 * Q);
    const double cw = std::cos (w);
    const double root = 2.0 * std::sqrt (A) * alpha;

    double b0, b1, b2, a0, a1, a2;
    if (shape == device::shapeLowShelf)
    {
        b0 = A * ((A + 1) - (A - 1) * cw + root);
        b1 = 2 * A * ((A - 1) - (A + 1) * cw);
        b2 = A * ((A + 1) - (A - 1) * cw - root);
        a0 = (A + 1) + (A - 1) * cw + root;
        a1 = -2 * ((A - 1) + (A + 1) * cw);
        a2 = (A + 1) + (A - 1) * cw - root;
    }
    else if (shape == device::shapeHighShelf || shape == device::shapeTilt)
    {
        b0 = A * ((A + 1) + (A - 1) * cw + root);
        b1 = -2 * A * ((A - 1) + (A + 1) * cw);
        b2 = A * ((A + 1) + (A - 1) * cw - root);
        a0 = (A + 1) - (A - 1) * cw + root;
        a1 = 2 * ((A - 1) - (A + 1) * cw);
        a2 = (A + 1) - (A - 1) * cw - root;
        if (shape == device::shapeTilt)
        {
            // A tilt is a high shelf with the whole spectrum lowered by pivot times the gain. With
            // 6 dB and pivot 0.5, the lows end at -3 dB and the highs at +3 dB.
            const double lower = std::pow (10.0, -gainDb * std::clamp (pivot, 0.0, 1.0) / 20.0);
            b0 *= lower;
            b1 *= lower;
            b2 *= lower;
        }
    }
    else
    {
        b0 = 1 + alpha * A;
        b1 = -2 * cw;
        b2 = 1 - alpha * A;
        a0 = 1 + alpha / A;
        a1 = -2 * cw;
        a2 = 1 - alpha / A;
    }
    const BandCoefficients section { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
    // A gain too large for doubles would make every sample NaN: such a section passes the signal.
    if (! std::isfinite (section.b0) || ! std::isfinite (section.b1) || ! std::isfinite (section.b2)
        || ! std::isfinite (section.a1) || ! std::isfinite (section.a2))
        return {};
    return section;
}

// Each side of the reference is scaled by its own length. With reference 3 on a sweep of 10, x =
// 0.65 gives (0.65 - 0.3) / 0.7 = 0.5, and x = 0 gives -1. A reference outside the sweep yields 0,
// so the control has no effect on gain.
double knobDeflection (const device::Tone& tone, double x) noexcept
{
    const int r = parsePosition (tone.reference);
    if (r < 0 || r > tone.sweep || tone.sweep <= 0)
        return 0.0;
    const double g = (double) r / (double) tone.sweep;
    const double m = std::clamp (x, 0.0, 1.0);
    double e = 0.0;
    if (std::abs (m - g) < 1e-12)
        e = 0.0;
    else if (m < g)
        e = g > 0.0 ? (m - g) / g : 0.0;
    else
        e = g < 1.0 ? (m - g) / (1.0 - g) : 0.0;
    return std::clamp (e, -1.0, 1.0);
}

namespace
{
// Only the first position's frequency is tested here; lookupFrequency() checks the ones it
// actually uses.
bool isFrequencySelector (const device::Tone& tone) noexcept
{
    return ! tone.positions.empty() && tone.sections.empty() && tone.positions.front().hz > 0.0;
}

bool hasBands (const device::Tone& tone) noexcept
{
    return std::any_of (tone.positions.begin(), tone.positions.end(), [] (const auto& p) { return ! p.bands.empty(); });
}
} // namespace

// A setting equal to a position's text takes that position directly; any other is read as a place
// on the sweep and interpolated between neighbours. hz and q may already be overwritten when the
// result is false, so use them only on true.
bool lookupFrequency (const std::vector<device::Tone>& tones, const device::TextMap& settings, const std::string& name,
                      double& hz, double& q)
{
    const auto it = std::find_if (tones.begin(), tones.end(),
                                  [&] (const device::Tone& t) { return t.name == name && isFrequencySelector (t); });
    if (it == tones.end())
        return false;
    const device::Tone& tone = *it;
    std::string value;
    // The default, then the reference, stands in only for a missing entry. An entry that exists
    // but is empty is used as it is.
    if (const auto s = settings.find (name); s != settings.end())
        value = s->second;
    else
        value = tone.defaultValue.empty() ? tone.reference : tone.defaultValue;

    for (const auto& p : tone.positions)
        if (p.value == value)
        {
            hz = p.hz;
            q = p.q;
            return p.hz > 0.0;
        }

    double x = 0.0;
    if (! knobPosition (tone.sweep, value, x))
        return false;
    const auto& ps = tone.positions;
    size_t lower = 0, upper = 0;
    // Outside the listed range the end position holds. The search below takes the first position
    // at or above x, which relies on norm rising along the list.
    if (x <= ps.front().norm)
        lower = upper = 0;
    else if (x >= ps.back().norm)
        lower = upper = ps.size() - 1;
    else
    {
        upper = ps.size() - 1;
        for (size_t i = 1; i < ps.size(); ++i)
            if (x <= ps[i].norm)
            {
                upper = i;
                break;
            }
        lower = upper - 1;
    }
    const auto& lo = ps[lower];
    const auto& hi = ps[upper];
    if (! (lo.hz > 0.0) || ! (hi.hz > 0.0))
        return false;
    // Two positions with the same norm would divide by zero, so the lower one is then used
    // unchanged.
    if (lower != upper && hi.norm > lo.norm)
    {
        const double t = (x - lo.norm) / (hi.norm - lo.norm);
        // Frequency moves in equal ratios: halfway between 200 and 800 Hz is 400 Hz, not 500. Q
        // moves linearly.
        hz = lo.hz * std::pow (hi.hz / lo.hz, t);
        q = lo.q + t * (hi.q - lo.q);
    }
    else
    {
        hz = lo.hz;
        q = lo.q;
    }
    return true;
}

BandSet buildBandSet (const std::vector<device::Tone>& tones, device::TextMap& settings, int placement, double rate,
                      std::vector<BandCoefficients>& applied, std::uint32_t& dropped)
{
    applied.clear();
    BandSet set;
    std::uint32_t over = 0;
    const double fs = rate > 0.0 ? rate : 48000.0;
    // Keeps applied in step with the set. Sections beyond BandSet::maxBands are counted but not
    // stored, so the first ones in tone order win.
    const auto place = [&] (const BandCoefficients& band)
    {
        if (set.count < BandSet::maxBands)
        {
            set.bands[(size_t) set.count++] = band;
            applied.push_back (band);
        }
        else
        {
            ++over;
        }
    };

    for (const auto& tone : tones)
    {
        if (placementCode (tone.placement) != placement)
            continue;
        if (tone.sections.empty())
        {
            if (! hasBands (tone))
                continue;
            // operator[] inserts an empty text when the setting is missing, which is why settings
            // is not const.
            const std::string& value = settings[tone.name];
            const auto position = std::find_if (tone.positions.begin(), tone.positions.end(),
                                                 [&] (const device::TonePosition& p) { return p.value == value; });
            if (position == tone.positions.end())
                continue;
            for (const auto& band : position->bands)
                place (designBand (band.shape, band.hz, band.q, band.gainDb, band.pivot, fs));
            continue;
        }

        double x = 0.0;
        if (! knobPosition (tone.sweep, settings[tone.name], x))
            continue;
        const double e = knobDeflection (tone, x);
        const double d = std::abs (e);
        // Index 0 holds the values at the knob's minimum, index 1 those at its maximum.
        const size_t k = e < 0.0 ? 0 : 1;
        for (const auto& section : tone.sections)
        {
            // The ranges carry their own sign, so the deflection enters as a magnitude: rangeDb[0]
            // = -12 at e = -0.5 gives -6 dB.
            const double gain = e < 0.0 ? section.rangeDb[0] * -e : section.rangeDb[1] * e;
            double hz = 0.0, q = 0.0;
            bool fromSelector = false, qFromSelector = false;
            if (! section.hzBy.empty())
            {
                double lookedHz = 0.0, lookedQ = 0.0;
                if (lookupFrequency (tones, settings, section.hzBy, lookedHz, lookedQ))
                {
                    fromSelector = true;
                    hz = lookedHz;
                    // A selector without a positive Q sets the frequency alone, and the section's
                    // own Q applies.
                    if (lookedQ > 0.0)
                    {
                        q = lookedQ;
                        qFromSelector = true;
                    }
                }
            }
            // The frequency glides by ratio from the reference value to the end value: 500 Hz
            // towards 1000 Hz at half deflection is about 707 Hz. Without a positive end value it
            // stays put.
            if (! fromSelector)
                hz = section.hzAt[k] > 0.0 && section.hz > 0.0 ? section.hz * std::pow (section.hzAt[k] / section.hz, d)
                                                                : section.hz;
            if (! qFromSelector)
                q = section.qAt[k] > 0.0 ? section.q + (section.qAt[k] - section.q) * d : section.q;
            // Sections are placed even at 0 dB, so turning a knob through its reference does not
            // change the band count or shift later bands to other indices.
            place (designBand (section.shape, hz, q, gain, section.pivot, fs));
        }
    }
    dropped = over;
    return set;
}
} // namespace quillmark::rigplayer
