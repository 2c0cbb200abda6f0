/*
 * Plays a captured rig chosen from a device list and keeps its controls, levels and fit queue in
 * step with the choice. Selecting copies the chosen pack, fills the player from the pack's NAM
 * stage and resets what belonged to the former rig. Slot levels reach the audio side through
 * relaxed atomics. There the player runs first, and its output is then scaled by a level that
 * follows the mix between the two slots.
 */
#include "capture/block/CapturedBlock.h"

#include "capture/rig/ControlValues.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace meridian::core
{
namespace rp = quillmark::rigplayer;

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}
} // namespace

CapturedBlock::CapturedBlock()
    : lifeToken (std::make_shared<std::uint32_t> (0))
{
}

CapturedBlock::~CapturedBlock()
{
    lifeToken.reset(); // posted job results find their weak reference expired
}

// ---------------------------------------------------------------------------------------------
// Selection

int CapturedBlock::findDeviceIndex (const juce::String& text) const
{
    // Display names are searched through the whole list before rig ids, so a name match wins even
    // when an earlier device has that text as its id. The first of equal names is taken.
    for (int i = 0; i < devices.size(); ++i)
        if (devices.getReference (i).displayName() == text)
            return i;
    // Empty ids are skipped, or an empty text would match the first device without one.
    for (int i = 0; i < devices.size(); ++i)
        if (devices.getReference (i).rigId.isNotEmpty() && devices.getReference (i).rigId == text)
            return i;
    return -1;
}

bool CapturedBlock::isUnavailable (int index) const
{
    // Marks go by display name, so devices with the same name share one.
    return index >= 0 && index < devices.size() && unavailableDevices.contains (devices.getReference (index).displayName());
}

int CapturedBlock::firstAvailableDevice() const
{
    for (int i = 0; i < devices.size(); ++i)
        if (! isUnavailable (i))
            return i;
    return -1;
}

void CapturedBlock::clearSelection()
{
    selectedName.clear();
    pack = nullptr;
    ++fitGeneration;
    fitQueue.clear();
    rp::unloadRig (player, rig);
    ++selectSerial;
    for (int s = 0; s < 2; ++s)
    {
        slotCapture[s].clear();
        slotLevel[s].store (1.0f, relaxed);
    }
    hasToneControls = detectToneControls();
}

void CapturedBlock::select (int index)
{
    selectedIndex = index;

    // A missing device takes priority over the list: the block is emptied and the notice raised,
    // whatever index was passed.
    if (missingDevice.isNotEmpty())
    {
        clearMissingOnLoad = false;
        clearSelection();
        missingShown.store (true, relaxed);
        return;
    }

    clearMissingOnLoad = missingShown.load (relaxed);

    if (devices.isEmpty())
    {
        clearMissingOnLoad = false;
        missingShown.store (false, relaxed);
        clearSelection();
        return;
    }
    // An index out of range loads the first device, while selectedIndex keeps the number as
    // passed.
    const Pack& entry = devices.getReference (index >= 0 && index < devices.size() ? index : 0);
    selectedName = entry.displayName();

    // The pack is a copy shared with the byte source, so it does not depend on the list entry
    // staying in place.
    auto newPack = std::make_shared<const Pack> (entry);
    loadRig (*newPack, device::bytesByName (newPack));
    // loadRig returns nothing; rigLoaded is how a failed load shows.
    if (! player.rigLoaded)
        unavailableDevices.addIfNotAlreadyThere (selectedName);

    ++selectSerial;
    for (int s = 0; s < 2; ++s)
    {
        slotCapture[s].clear();
        slotLevel[s].store (1.0f, relaxed);
    }
    // loadRig has already picked captures, but before these two values were set, so they are
    // picked again below.
    player.sweepPivot = 0.5;
    player.sweepWidth = smoothSweep ? 1.0 : 0.0;
    if (player.rigLoaded)
        player.selectCaptures();

    pack = std::move (newPack);
    ++fitGeneration;
    rebuildFitQueue();
    // This replaces the defaults that loadRig put in the tone settings.
    if (toneAtReference)
        resetToneControls();
    appliedGain = -1.0f;
    std::fill (std::begin (appliedMeasures), std::end (appliedMeasures), -1.0f);
    appliedSelectors[0] = appliedSelectors[1] = -1;
    hasToneControls = detectToneControls();
}

void CapturedBlock::loadRig (const Pack& entry, device::BytesByName source)
{
    const auto& stages = entry.rig.stages;
    const auto nam = std::find_if (stages.begin(), stages.end(), [] (const auto& s) { return s.kind == device::stageNam; });
    // Unloading comes before the early return, so a pack with no NAM stage or no files does not
    // leave the former rig in place.
    rp::unloadRig (player, rig);
    if (nam == stages.end() || nam->captures.files.empty())
        return;

    player.rigStage = *nam;
    rig.bytesByName = std::move (source);

    const auto& set = player.rigStage.captures;
    // Captures that name the same file share one model: files a, b, a give two models and the
    // indices 0, 1, 0.
    player.captureModel.assign (set.files.size(), -1);
    for (size_t f = 0; f < set.files.size(); ++f)
    {
        const auto& name = set.files[f].file;
        auto it = std::find_if (player.models.begin(), player.models.end(), [&] (const auto& m) { return m.name == name; });
        if (it == player.models.end())
        {
            player.models.push_back ({ name, nullptr });
            // push_back may move the storage, so the iterator is taken again.
            it = player.models.end() - 1;
        }
        player.captureModel[f] = (int) (it - player.models.begin());
    }

    for (const auto& control : set.controls)
        player.captureSettings[control.name] = rp::defaultValueOf (control);

    // The first gain control with a sweep and at least one readable position drives the gain, and
    // the search stops there. A default that is not a position starts it at 0.
    for (const auto& control : set.controls)
    {
        if (control.role != device::roleGain || control.sweep <= 0)
            continue;
        if (std::none_of (control.values.begin(), control.values.end(), [] (const auto& v) { return rp::parsePosition (v) >= 0; }))
            continue;
        player.gainControl = control.name;
        player.gainMax = control.sweep;
        const int position = rp::parsePosition (player.captureSettings[control.name]);
        player.gainValue = position >= 0 ? (double) position : 0.0;
        break;
    }

    const auto plan = rp::planSweep (set, player.captureSettings, player.gainControl, player.gainValue, player.sweepPivot, player.sweepWidth,
                                     player.overshootSlope);
    // A negative lower index means the default settings lead to no capture. Controls are then
    // tried in order, each at its present value, and the first non-null result ends the search.
    if (plan.files.lower < 0)
        for (const auto& control : set.controls)
            if (rp::turnControl (set, player.captureSettings, control, player.captureSettings[control.name]) != nullptr)
                break;

    for (const auto& tone : device::effectiveTones (player.rigStage, {}))
        player.toneSettings[tone.name] = tone.defaultValue.empty() ? tone.reference : tone.defaultValue;
    for (const auto& blend : player.rigStage.blends)
        player.blendSettings[blend.name] = blend.defaultValue.empty() ? blend.reference : blend.defaultValue;

    player.alignment = rp::buildAlignmentPlan (set);
    player.modelRates.assign (player.models.size(), std::numeric_limits<double>::quiet_NaN());
    // The prefixes keep load serial 7 apart from a rig whose id is 7.
    player.rigKey = set.rigId.empty() ? "load:" + std::to_string (rig.loadSerial) : "rig:" + set.rigId;
    rp::noteAlignmentPlan (player, player.alignment, true);
    player.rebuildDelayTable();
    player.rigLoaded = true;
    player.selectCaptures();
    player.applyCutFilters();
    if (player.isPrepared())
    {
        player.buildToneCurve (0);
        player.rebuildBands (0);
        player.buildToneCurve (1);
        player.rebuildBands (1);
        player.buildDryCurve();
    }
}

std::vector<CapturedBlock::SwitchControl> CapturedBlock::switchControls() const
{
    std::vector<SwitchControl> list;
    if (! player.rigLoaded)
        return list;
    for (const auto& control : player.rigStage.captures.controls)
    {
        if (control.role == device::roleGain || control.values.size() < 2)
            continue;
        SwitchControl entry;
        entry.name = fromUtf8 (control.name);
        for (const auto& value : control.values)
            entry.options.add (fromUtf8 (value));
        const auto start = rp::defaultValueOf (control);
        const auto it = std::find (control.values.begin(), control.values.end(), start);
        // This is the place of the default value, not of the live setting; a default absent from
        // the list gives 0.
        entry.current = it == control.values.end() ? 0 : (int) (it - control.values.begin());
        list.push_back (std::move (entry));
    }
    return list;
}

void CapturedBlock::resetToneControls()
{
    for (const auto& tone : player.tones())
        (void) player.setControlText (tone.name, tone.reference);
}

bool CapturedBlock::detectToneControls() const
{
    for (const auto& tone : player.tones())
    {
        if (tone.sweep <= 0)
        {
            if (std::any_of (tone.positions.begin(), tone.positions.end(), [] (const auto& p) { return ! p.bands.empty(); }))
                return true;
            continue;
        }
        if (! tone.sections.empty())
            return true;
        const auto& t = tone.trusted;
        // A swept tone without sections is passed over only if its trusted range is inverted, for
        // example levels 3, loIndex 2 and hiIndex 1 with no frequencies. Frequencies decide when
        // hiHz is above zero, and there equal ends count as inverted; equal indices do not.
        const bool hasTrusted = t.loIndex != 0 || t.loHz > 0.0 || t.hiHz > 0.0 || t.hiIndex != 0;
        const bool inverted = t.hiHz > 0.0 ? t.loHz >= t.hiHz : t.loIndex > t.hiIndex;
        if (! (t.levels >= 2 && hasTrusted && inverted))
            return true;
    }
    return false;
}

void CapturedBlock::refreshSlotLevels()
{
    if (! player.rigLoaded)
        return;
    const auto& files = player.rigStage.captures.files;
    for (int s = 0; s < 2; ++s)
    {
        const int index = player.selectedCapture[s];
        // A slot whose recorded file is not the selected one keeps its present level. An outputDb
        // of -6 gives about 0.501.
        if (index < 0 || index >= (int) files.size() || files[(size_t) index].file != slotCapture[s])
            continue;
        slotLevel[s].store ((float) std::pow (10.0, files[(size_t) index].outputDb / 20.0), relaxed);
    }
}

void CapturedBlock::refreshAmpBlend (float wet, float hz)
{
    // The first call turns fitting on; later ones only update the two blend values, and a NaN
    // argument leaves its stored value alone.
    if (! fittingEnabled)
    {
        fittingEnabled = true;
        rebuildFitQueue();
    }
    const float dry = 1.0f - wet;
    if (! (dry == blendDryApplied || std::isnan (dry) || std::isnan (blendDryApplied)))
        blendDryApplied = dry;
    if (! (hz == blendHzApplied || std::isnan (hz) || std::isnan (blendHzApplied)))
        blendHzApplied = hz;
}

// ---------------------------------------------------------------------------------------------
// Audio

void CapturedBlock::prepare (double sampleRate, int maxBlock, int numChannels)
{
    rig.maxBlock = std::max (1, maxBlock);
    rig.channels = numChannels < 2 ? 1 : 2;
    player.prepare (sampleRate, maxBlock, numChannels);
    // The first block after this glides from unity to its target.
    levelNow = 1.0f;
}

void CapturedBlock::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    player.process (channels, numChannels, numSamples);
    if (numSamples <= 0 || channels == nullptr)
        return;

    // Slot levels of 1.0 and 0.5 at a mix of 0.5 give a target of 0.75.
    const float mix = std::clamp (player.mixStatus.load (relaxed), 0.0f, 1.0f);
    const float target = (1.0f - mix) * slotLevel[0].load (relaxed) + mix * slotLevel[1].load (relaxed);
    const float from = levelNow;
    levelNow = target;
    if (from == 1.0f && target == 1.0f)
        return;
    // n + 1 makes the last sample land on the target: 1.0 to 0.5 over four samples gives 0.875,
    // 0.75, 0.625 and 0.5. The earlier check on numSamples keeps the divisor above zero.
    const float step = (target - from) / (float) numSamples;
    for (int c = 0; c < numChannels; ++c)
        if (float* out = channels[c])
            for (int n = 0; n < numSamples; ++n)
                out[n] *= from + (float) (n + 1) * step;
}

int CapturedBlock::latencySamples() const noexcept
{
    // Taking the larger delay covers both slots, whichever is sounding.
    return std::max (player.stageInSlot (0)->latencySamples(), player.stageInSlot (1)->latencySamples());
}
} // namespace meridian::core
