/*
 * Brings the captured block into line with the plug-in parameters by comparing each wanted value
 * with the one last applied and sending the player just the differences. The settings pass runs
 * under processorMutex on the message thread, and a call from another thread posts itself there
 * and returns. The applied values kept in the block are the shared memory between calls, so a step
 * that needs a control sent again sets its remembered value to one outside the normal range. Gain
 * and boost end as a captured position plus a leftover level, which the last steps turn into the
 * amp's input gain.
 */
#include "processor/AmpProcessor.h"

#include "capture/block/CapturedBlock.h"
#include "processor/captures/CaptureSettings.h"
#include "resources/ParameterIds.h"

// The captured block's part of the settings application: device, selectors, EQ mode, gain and
// boost, knobs, then the capture jobs. Message thread; prepareToPlay on another thread posts it.
namespace meridian
{
namespace
{
// Without a message manager the answer is false. The query does not create one, since that would
// make a manager as a side effect of asking.
bool onMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}

// Some parameters do not exist in each edition or product, so a null pointer reads as the
// fallback.
float rawOf (const std::atomic<float>* p, float fallback = 0.0f)
{
    return p != nullptr ? p->load() : fallback;
}

std::string utf8 (const juce::String& text) { return text.toStdString(); }
} // namespace

void AmpProcessor::applyCaptureSettings()
{
    if (! onMessageThread())
    {
        // Selection, rig controls and jobs belong to the message thread.
        juce::WeakReference<AmpProcessor> self (this);
        // The processor can be deleted before the posted call runs; the weak reference then gives
        // null and the call does nothing.
        juce::MessageManager::callAsync ([self]
                                         {
                                             if (auto* p = self.get())
                                                 p->applyCaptureSettings();
                                         });
        return;
    }

    // Held until the explicit unlock near the end. The host is notified after that, because the
    // notification calls listeners synchronously and a std::mutex cannot be taken twice by one
    // thread.
    std::unique_lock<std::mutex> lock (processorMutex);
    auto& block = *capturedBlock;
    auto& player = block.player;

    // Device.
    const int device = juce::roundToInt (pointers.preampDevice->load());
    if (block.selectedIndex != device)
        block.select (device);

    // Boost selector.
    auto selectors = block.switchControls();
    {
        juce::StringArray names;
        for (const auto& s : selectors)
            names.add (s.name);
        boostSelector = captureSettings::boostSelector (names);
    }
    // A boostSelector of -1 means the rig has no selector for boost, and just then does the boost
    // switch act through the gain stage below.
    const bool ownBoost = boostSelector == -1 && rawOf (pointers.preampBoost) > 0.5f && ! product.isBass();

    // EQ mode.
    const bool universal = product.isBass() ? ! block.hasToneControls : juce::roundToInt (rawOf (pointers.eqMode)) == 1;
    // For a bass product the reference tone follows from a rig without tone controls, for a guitar
    // from EQ mode 1. Leaving it sets the remembered knob values to -1, which no knob position
    // from 0 to 1 equals, so the knob loop below sends them all again.
    if (universal != block.toneAtReference)
    {
        block.toneAtReference = universal;
        if (universal)
            block.resetToneControls();
        else
            std::fill (std::begin (block.appliedMeasures), std::end (block.appliedMeasures), -1.0f);
    }

    // Selectors.
    selectors = block.switchControls();
    for (std::size_t s = 0; s < std::min<std::size_t> (2, selectors.size()); ++s)
    {
        const auto& selector = selectors[s];
        // An index beyond the list lands on the last option: with three options, a stored value of
        // 5 gives 2. This matters after a change to a device with fewer options.
        const int k = juce::jlimit (0, selector.options.size() - 1, juce::roundToInt (rawOf (pointers.preampSel[s])));
        if (k != block.appliedSelectors[s])
        {
            block.appliedSelectors[s] = k;
            (void) player.setControlText (utf8 (selector.name), utf8 (selector.options[k]));
        }
    }
    block.refreshSlotLevels();

    applyGainAndBoost (ownBoost);

    // Knobs.
    if (! universal && player.rigLoaded)
    {
        // Knobs are matched to tone records by position, for the first six at most.
        const auto records = player.tones();
        const auto count = std::min<std::size_t> (records.size(), 6);
        for (std::size_t k = 0; k < count; ++k)
        {
            const float m = pointers.preampKnobs[k]->load();
            if (juce::approximatelyEqual (m, block.appliedMeasures[k]))
                continue;
            block.appliedMeasures[k] = m;
            const auto& record = records[k];
            // A record with a sweep takes a number scaled from the clamped knob: sweep 10 and knob
            // 0.25 give 2.5. A record with named positions takes the text of the position that the
            // knob falls on.
            if (record.sweep > 0)
                (void) player.setControlValue (record.name, record.sweep * std::min (1.0, std::max (0.0, (double) m)));
            else if (! record.positions.empty())
                (void) player.setControlText (
                    record.name,
                    record.positions[static_cast<std::size_t> (captureSettings::namedPosition (static_cast<int> (record.positions.size()), m))].value);
        }
        block.refreshSlotLevels();
    }

    // Garbage, then the capture jobs: at most one load and one fit per call.
    block.loadingStep (capturePool);
    block.serveFit (capturePool);

    // Amp blend, where the edition has it.
    if (pointers.ampBlendWet != nullptr)
        block.refreshAmpBlend (rawOf (pointers.ampBlendWet), rawOf (pointers.ampBlendHz, 150.0f));

    // An extraBoost of 0 dB leaves the level as it is, and 6 dB roughly doubles it. The floor of
    // -1000 dB keeps the conversion from treating ordinary low values as silence.
    chain.amp.inputGain.store (block.preampLevel.load() * juce::Decibels::decibelsToGain (extraBoost.load(), -1000.0f));

    // A fresh start moves past devices that cannot play to the first one that can, until a
    // saved state or somebody else chooses.
    int nextDevice = -1;
    // autoDevice is remembered before the parameter changes, so the next call finds the two equal
    // and can move on again if that device fails too. A differing device or a host state ends the
    // search with -1, as does finding no available device.
    if (autoDevice >= 0)
    {
        if (hostStateSet || device != autoDevice)
            autoDevice = -1;
        else if (block.isUnavailable (device))
            autoDevice = nextDevice = block.firstAvailableDevice();
    }
    lock.unlock();
    if (nextDevice >= 0)
        if (auto* chosen = parameters.getParameter (ids::preampDevice))
            chosen->setValueNotifyingHost (chosen->convertTo0to1 (static_cast<float> (nextDevice)));
}

// Expects processorMutex to be held by the caller. Without a rig there is nothing to set, a rig
// without a gain control gets a plain level, and otherwise the gain picks a position among the
// captures.
void AmpProcessor::applyGainAndBoost (bool ownBoost)
{
    auto& block = *capturedBlock;
    auto& player = block.player;

    const bool smooth = rawOf (pointers.preampSmooth) > 0.5f;
    if (smooth != block.smoothSweep)
    {
        block.smoothSweep = smooth;
        player.sweepPivot = 0.5;
        player.sweepWidth = smooth ? 1.0 : 0.0;
        if (player.rigLoaded)
            player.selectCaptures();
        // The position sent depends on the smooth switch, so the same knob value must pass the
        // unchanged test below once more.
        block.appliedGain = -1.0f;
    }

    const float g = rawOf (pointers.preampGain);
    if (! player.rigLoaded)
    {
        extraBoost.store (0.0f);
        return;
    }

    if (player.gainControl.empty())
    {
        block.preampLevel.store (captureSettings::plainGainFactor (g));
        extraBoost.store (ownBoost ? 6.0f : 0.0f);
        return;
    }

    // Here the captures themselves carry the gain, so the level factor goes back to unity;
    // otherwise the plain factor of an earlier rig would stay in force.
    block.preampLevel.store (1.0f);
    if (juce::approximatelyEqual (g, block.appliedGain) && ownBoost == block.appliedBoost)
        return;
    block.appliedGain = g;
    block.appliedBoost = ownBoost;

    std::vector<double> captured;
    for (const auto& point : player.sweepPlan.points)
        captured.push_back (point.position);

    // The knob runs from 0 to 10 and is scaled to the control's range: with gainMax 1.0, a knob at
    // 5 gives 0.5. Without smooth sweep this then snaps to the nearest captured position.
    captureSettings::SteppedGain stepped { player.gainMax * std::min (1.0, std::max (0.0, (double) g / 10.0)), 0.0 };
    if (! smooth)
        stepped.value = captureSettings::nearestCaptured (captured, stepped.value);
    if (ownBoost)
        stepped = captureSettings::boostedTwoSteps (captured, stepped.value);

    // Without the boost extraDb is still 0. With it, this is the part of the boost that is applied
    // as level beside the new position.
    extraBoost.store (static_cast<float> (stepped.extraDb));
    (void) player.setControlValue (player.gainControl, stepped.value);
    block.refreshSlotLevels();
}
} // namespace meridian
