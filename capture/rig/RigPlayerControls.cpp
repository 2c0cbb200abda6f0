// The rig player's configuration side: control changes, capture selection, band and tone-curve
// rebuilds and cut filters. Message thread only; the audio side sees published results.

#include "capture/rig/BandBuilder.h"
#include "capture/rig/MinimumPhase.h"
#include "capture/rig/RigPlayer.h"
#include "capture/rig/ToneCurve.h"

#include <algorithm>
#include <cmath>

namespace quillmark::rigplayer
{
namespace device = meridian::device;

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

/** Linear gain of a level in dB; exactly 1 within 0.0005 dB. */
float gainOf (double db) noexcept
{
    // The shortcut returns an exact 1 instead of a pow() result a rounding step away; -6 dB gives
    // about 0.501.
    return std::abs (db) < 0.0005 ? 1.0f : (float) std::pow (10.0, db / 20.0);
}

// Settings are kept as text, so a knob value is clamped to 0..sweep and rounded to a whole number
// first: 6.6 on a sweep of 10 is stored as "7", and 12 as "10".
std::string knobText (double v, int sweep)
{
    return std::to_string (std::lround (std::clamp (v, 0.0, (double) sweep)));
}

// Looks at the first position alone. sumToneCurves skips tones by the same test, so a tone
// accepted here adds nothing to the summed tone curve.
bool isFrequencySelector (const device::Tone& tone) noexcept
{
    return ! tone.positions.empty() && tone.sections.empty() && tone.positions.front().hz > 0.0;
}
} // namespace

std::vector<device::Tone> RigPlayer::tones() const
{
    return device::effectiveTones (rigStage, toneOverrides);
}

// Tries the gain control first, then capture controls, tones and blends, and the first match by
// name wins. Tones and blends without a sweep are passed over here and can be set only through
// setControlText. False means that no rig is loaded, the name matched nothing, or a capture
// control had no numeric value to snap to.
bool RigPlayer::setControlValue (const std::string& name, double v)
{
    if (! rigLoaded)
        return false;
    if (! gainControl.empty() && gainControl == name)
    {
        gainValue = std::clamp (v, 0.0, (double) std::max (0, gainMax));
        // The negated comparison also catches NaN, which std::clamp lets through, and turns it
        // into 0.
        if (! (v > 0.0))
            gainValue = 0.0;
        selectCaptures();
        return true;
    }

    const auto& controls = rigStage.captures.controls;
    if (const auto it = std::find_if (controls.begin(), controls.end(), [&] (const auto& c) { return c.name == name; });
        it != controls.end())
    {
        // A capture control can only sit where a capture value exists, so the number snaps to the
        // nearest value that parses as a position. The strict comparison lets the earlier value
        // win a tie: with "3" and "5" listed, 4 picks "3". A NaN is never nearer than the start
        // distance, so it selects nothing.
        const std::string* best = nullptr;
        double distance = 1e300;
        for (const auto& value : it->values)
            if (const int p = parsePosition (value); p >= 0 && std::abs ((double) p - v) < distance)
            {
                distance = std::abs ((double) p - v);
                best = &value;
            }
        return best != nullptr && setControlText (name, *best);
    }

    const auto list = tones();
    if (const auto tone = std::find_if (list.begin(), list.end(), [&] (const auto& t) { return t.name == name && t.sweep > 0; });
        tone != list.end())
    {
        // The setting is stored even before the player is prepared; only the filter rebuild is
        // held back until then.
        toneSettings[name] = knobText (v, tone->sweep);
        if (prepared)
            applyToneChange (*tone);
        return true;
    }

    const auto& blends = rigStage.blends;
    if (const auto blend = std::find_if (blends.begin(), blends.end(), [&] (const auto& b) { return b.name == name && b.sweep > 0; });
        blend != blends.end())
    {
        blendSettings[name] = knobText (v, blend->sweep);
        // Any swept blend can be stored, but the gains come from the first blend alone. Dry may go
        // negative because blendLaw puts the polarity into its sign, hence the range of -4..4
        // against 0..4 for wet.
        const auto gains = blendLaw (blends.front(), blendSettings[blends.front().name]);
        dryGain.store ((float) std::clamp (gains.dry, -4.0, 4.0), relaxed);
        wetGain.store ((float) std::clamp (gains.wet, 0.0, 4.0), relaxed);
        return true;
    }
    return false;
}

// Counterpart of setControlValue for text, with the same search order after the gain control. The
// two call each other: a number for a capture control arrives here as its nearest text, while text
// for the gain control goes back as a number. Neither loops, since the gain branch there returns
// before it can call this method.
bool RigPlayer::setControlText (const std::string& name, const std::string& text)
{
    if (! rigLoaded)
        return false;
    const auto& set = rigStage.captures;
    if (const auto it = std::find_if (set.controls.begin(), set.controls.end(), [&] (const auto& c) { return c.name == name; });
        it != set.controls.end())
    {
        if (! gainControl.empty() && gainControl == name)
        {
            const int p = parsePosition (text);
            return p >= 0 && setControlValue (name, (double) p);
        }
        const device::Control control = *it;
        // A null result ends the call before selectCaptures, so the requested models stay as they
        // are.
        if (turnControl (set, captureSettings, control, text) == nullptr)
            return false;
        selectCaptures();
        return true;
    }

    const auto list = tones();
    if (const auto tone = std::find_if (list.begin(), list.end(), [&] (const auto& t) { return t.name == name; });
        tone != list.end())
    {
        // A switch-like tone accepts only the text of one of its positions. A swept tone, or one
        // without positions, takes the text unchecked.
        if (tone->sweep < 1 && ! tone->positions.empty()
            && std::none_of (tone->positions.begin(), tone->positions.end(), [&] (const auto& p) { return p.value == text; }))
            return false;
        toneSettings[name] = text;
        if (prepared)
            applyToneChange (*tone);
        return true;
    }

    const auto& blends = rigStage.blends;
    if (const auto blend = std::find_if (blends.begin(), blends.end(), [&] (const auto& b) { return b.name == name; });
        blend != blends.end())
    {
        blendSettings[name] = text;
        const auto gains = blendLaw (blends.front(), blendSettings[blends.front().name]);
        dryGain.store ((float) std::clamp (gains.dry, -4.0, 4.0), relaxed);
        wetGain.store ((float) std::clamp (gains.wet, 0.0, 4.0), relaxed);
        return true;
    }
    return false;
}

// Rebuilds only what the changed tone can affect: band filters if it has sections or bands,
// otherwise the summed curve of its placement. The new setting must already be in toneSettings,
// because both rebuilds read it from there.
void RigPlayer::applyToneChange (const device::Tone& control)
{
    if (isFrequencySelector (control))
    {
        // A selector has no curve or sections of its own, so both band sets are rebuilt, whatever
        // placement it names.
        rebuildBands (0);
        rebuildBands (1);
        return;
    }
    const int placement = placementCode (control.placement);
    if (placement != 0 && placement != 1)
        return;
    const bool bandsOrSections = ! control.sections.empty()
                                 || std::any_of (control.positions.begin(), control.positions.end(),
                                                 [] (const auto& p) { return ! p.bands.empty(); });
    if (bandsOrSections)
        rebuildBands (placement);
    else
        buildToneCurve (placement);
}

// Builds the whole set for one placement from the current tones and settings, not just the tone
// that changed, and hands it over through the slot. The mask keeps the index at 0 or 1.
void RigPlayer::rebuildBands (int placement)
{
    const int p = placement & 1;
    const auto set = buildBandSet (tones(), toneSettings, p, sampleRate, appliedBands[p], droppedBandSections);
    (void) bandSlots[p].publish (set);
}

// Sums the curves of one placement and designs a minimum-phase impulse from them. The taps depend
// on sampleRate, so a new rate needs a new call. With no contributing tone both curve and taps are
// emptied, and the stage is flagged off with its previous impulse left in place.
void RigPlayer::buildToneCurve (int placement)
{
    const int p = placement & 1;
    std::vector<double> sum;
    if (sumToneCurves (tones(), toneSettings, p, analysisGrid, sum))
    {
        toneCurves[p] = std::move (sum);
        toneTaps[p] = designMinimumPhase (toneCurves[p], analysisGrid, sampleRate);
    }
    else
    {
        toneCurves[p].clear();
        toneTaps[p].clear();
    }
    const bool play = ! toneTaps[p].empty() && prepared;
    if (play)
        toneStage[p].setImpulse (toneTaps[p].data(), (int) toneTaps[p].size(), sampleRate);
    toneFilterOff[p].store (! play, relaxed);
}

void RigPlayer::buildDryCurve()
{
    dryTaps.clear();
    if (rigStage.blends.empty())
    {
        // Without a blend the mix is all wet: dry gain 0, wet gain 1.
        dryFilterOff.store (true, relaxed);
        hasBlend.store (false, relaxed);
        dryGain.store (0.0f, relaxed);
        wetGain.store (1.0f, relaxed);
        return;
    }
    const auto& blend = rigStage.blends.front();
    const auto grid = controlGrid (blend.grid);
    const auto curve = dryCurveOf (blend, grid);
    dryTaps = designMinimumPhase (curve, grid, sampleRate);
    // If no taps result, just the dry filter is flagged off; the blend gains below still apply.
    const bool play = ! dryTaps.empty() && prepared;
    if (play)
        dryStage.setImpulse (dryTaps.data(), (int) dryTaps.size(), sampleRate);
    dryFilterOff.store (! play, relaxed);

    const auto gains = blendLaw (blend, blendSettings[blend.name]);
    dryGain.store ((float) std::clamp (gains.dry, -4.0, 4.0), relaxed);
    wetGain.store ((float) std::clamp (gains.wet, 0.0, 4.0), relaxed);
    hasBlend.store (true, relaxed);
}

// Turns the current settings into what the audio side needs: level gains, a model for each of the
// two slots, their delays and the blend between them. It must run after a change to the gain value
// or a capture setting, as setControlValue and setControlText do.
void RigPlayer::selectCaptures()
{
    if (rigStage.kind == device::stageNam)
    {
        // Only this kind of stage has levels of its own, and an override replaces them. The trim
        // is added in dB: -3 dB input with a +1 dB trim gives -2 dB, a gain of about 0.794.
        const double input = inputDbOverride.value_or (rigStage.inputDb);
        inputGain.store (gainOf (input + levelTrimDb), relaxed);
        outputGain.store (gainOf (outputDbOverride.value_or (rigStage.outputDb)), relaxed);
    }
    else
    {
        inputGain.store (gainOf (levelTrimDb), relaxed);
        outputGain.store (1.0f, relaxed);
    }

    sweepPlan = planSweep (rigStage.captures, captureSettings, gainControl, gainValue, sweepPivot, sweepWidth, overshootSlope);
    const int lo = sweepPlan.files.lower, hi = sweepPlan.files.upper;
    const double b = sweepPlan.files.blend;
    const int k = sweepPlan.at.lower;

    if (lo < 0)
    {
        // No capture fits, so both slots ask for id 0, which is no model since ids count from 1.
        // The early return leaves the slot gains, delays and capture gain at their last values.
        selectedCapture[0] = selectedCapture[1] = -1;
        selectedBlend = 0.0;
        selectedPosition[0] = selectedPosition[1] = 0.0;
        selectedInputDb[0] = selectedInputDb[1] = 0.0;
        requestedModel[0].store (0, relaxed);
        requestedModel[1].store (0, relaxed);
        blendTarget.store (0.0f, relaxed);
        return;
    }

    // Even points go to slot 0 and odd ones to slot 1, so moving into the next bracket replaces
    // the model in one slot only. Between points 0 and 1 the slots hold 0 and 1; between 1 and 2
    // they hold 2 and 1 with the blend mirrored. At point 1 the blend is 1 from either side, so
    // slot 0 has no weight when its model changes.
    const bool swap = k >= 0 && k % 2 == 1;
    selectedCapture[0] = swap ? hi : lo;
    selectedCapture[1] = swap ? lo : hi;
    selectedBlend = swap ? 1.0 - b : b;

    const auto& points = sweepPlan.points;
    const auto positionOf = [&] (int index) { return index >= 0 && index < (int) points.size() ? points[(size_t) index].position : 0.0; };
    if (k >= 0)
    {
        selectedPosition[0] = positionOf (swap ? sweepPlan.at.upper : sweepPlan.at.lower);
        selectedPosition[1] = positionOf (swap ? sweepPlan.at.lower : sweepPlan.at.upper);
    }
    else
    {
        selectedPosition[0] = selectedPosition[1] = 0.0;
    }
    const auto& files = rigStage.captures.files;
    for (int s = 0; s < 2; ++s)
    {
        const int capture = selectedCapture[s];
        selectedInputDb[s] = capture >= 0 && capture < (int) files.size() ? files[(size_t) capture].inputDb : 0.0;
    }

    for (int s = 0; s < 2; ++s)
    {
        const std::uint64_t id = selectedModelId (s);
        requestedModel[s].store (id, relaxed);
        slotGain[s].store (gainOf (selectedInputDb[s]), relaxed);
        // Id and delay share one atomic word, so a reader cannot pair a delay with the wrong
        // model. Id 3 with delay 5 is stored as 0x300000005; delayOfModel stays within 0..128, so
        // the low half never spills into the id.
        slotDelayWanted[s].store ((id << 32) | (std::uint64_t) delayOfModel (id, *stageInSlot (s)), relaxed);
    }
    blendTarget.store ((float) std::clamp (selectedBlend, 0.0, 1.0), relaxed);
    captureGain.store (gainOf (sweepPlan.files.overshootDb), relaxed);

    // Keeps the gain entry at a position that was really captured, while gainValue holds the exact
    // value. planSweep ignores this entry when it compares settings, so writing it does not
    // disturb the next selection.
    if (! gainControl.empty() && lo < (int) files.size())
        if (const auto it = files[(size_t) lo].settings.find (gainControl); it != files[(size_t) lo].settings.end())
            captureSettings[gainControl] = it->second;
}

void RigPlayer::applyCutFilters()
{
    const auto apply = [&] (bool high, const device::FilterSpec& filter, bool use)
    {
        // Slopes must be whole multiples of 6 dB per octave, passed on as their count: 24 becomes
        // 4. Anything invalid, and both filters on other kinds of stage, is set to zeros, so a
        // filter from an earlier rig does not linger.
        const bool valid = use && filter.hz > 0.0 && filter.dbPerOct >= 6 && filter.dbPerOct <= 48 && filter.dbPerOct % 6 == 0
                           && (filter.placement == "pre" || filter.placement == "post");
        if (valid)
            cutFilters.set (high, filter.hz, filter.dbPerOct / 6, filter.placement == "pre" ? 1 : 2);
        else
            cutFilters.set (high, 0.0, 0, 0);
    };
    const bool nam = rigStage.kind == device::stageNam;
    apply (true, rigStage.highPass, nam);
    apply (false, rigStage.lowPass, nam);
}
} // namespace quillmark::rigplayer
