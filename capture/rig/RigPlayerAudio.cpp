// The rig player's audio side: install hand-over, the slot crossfades and the per-block chain.
// Audio thread only.

#include "capture/rig/RigPlayer.h"

#include "dsp/math/OnePole.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quillmark::rigplayer
{
namespace
{
// Runs the rig on the audio thread: process() cuts the host buffer into chunks of at most maxBlock
// samples and processChunk() takes each through the whole chain. A chunk sets the dry copy aside,
// then applies resets, refused loads and installs before runSlotMachine() decides which slots run,
// how they mix and whether to request a load. The slots render, are delayed and crossfaded, and
// the dry signal joins behind them. Mix and fade values from before and after the state machine
// are the end points of the chunk's ramps, so both must be read around that call.
constexpr auto relaxed = std::memory_order_relaxed;

// The step is limited first and the result then held in 0..1. With a step of 0.25 a full swing
// takes four chunks, whatever their length.
double moveToward (double value, double target, double maxStep) noexcept
{
    const double moved = value + std::clamp (target - value, -maxStep, maxStep);
    return std::clamp (moved, 0.0, 1.0);
}
} // namespace

// One smoothing step for a whole chunk: the distance to the target shrinks by the factor k, so
// with k = 0.5 a gain of 1 heading for 0 ends at 0.5. It snaps to the target once the distance is
// tiny or the float sum stops moving; otherwise the gain could stall just short and never equal
// the target.
float RigPlayer::stepGain (float& now, float target, int len) const noexcept
{
    const float k = meridian::dsp::dspmath::blockDecay ((float) len, 0.01f, (float) sampleRate);
    const float d = k * (now - target);
    const float next = (std::abs (d) < 1e-30f || target + d == now) ? target : target + d;
    now = next;
    return next;
}

// The first sample is already one step past `from` and the last lands on `to`, so adjoining chunks
// repeat no value: 0 to 1 over 4 samples gives 0.25, 0.5, 0.75, 1. len must be above 0.
void RigPlayer::applyRamp (float* const* buffers, int channels, int len, float from, float to) noexcept
{
    const float step = (to - from) / (float) len;
    for (int c = 0; c < channels; ++c)
    {
        float* x = buffers[c];
        for (int i = 0; i < len; ++i)
            x[i] *= from + (float) (i + 1) * step;
    }
}

void RigPlayer::smoothAndApply (float& now, float target, float* const* buffers, int channels, int len) noexcept
{
    const float old = now;
    const float next = stepGain (now, target, len);
    // Skipped at unity only when both the old gain and the target are exactly 1. The gain has
    // already advanced by then, even when there are no channels to apply it to.
    if (channels > 0 && len > 0 && ! (old == 1.0f && target == 1.0f))
        applyRamp (buffers, channels, len, old, next);
}

void RigPlayer::clearSlotState() noexcept
{
    slot = SlotState {};
}

void RigPlayer::takeInstall() noexcept
{
    const int s = installSlot.load (relaxed);
    const auto model = installModel.load (relaxed);
    if (s == 0 || s == 1)
    {
        slot.model[s] = model;
        slot.warmNeed[s] = std::max<std::int64_t> (0, installWarmSamples.load (relaxed));
        // Warm-up starts over, so the slot is not ready until played reaches warmNeed again.
        slot.played[s] = 0;
        slot.loading[s] = slot.parked[s] = false;
        slot.idle[s] = 0;
        slot.requested[s] = slot.refused[s] = 0;
    }
    const int k = s & 1;
    const int delay = installDelay.load (relaxed);
    const int d = SlotDelay::clampDelay (delay);
    // Recording the install's delay as both seen and wanted keeps retargetDelays(), later in the
    // same chunk, from treating it as a change.
    slotDelaySeen[k] = delay;
    slotDelayWanted[k].store ((model << 32) + (std::uint64_t) d, relaxed);
    slotDelay[k].collapse (d);
    cleanBlend.cleanDelay[k].setAll (d);
    if (cleanBlend.isEnabled())
        cleanBlend.clearSlot (k);
}

// Called in the one chunk where a slot becomes parked. Its delay is not run while parked, so a
// delay change under way is settled here instead of being left half done until the slot wakes.
void RigPlayer::parkEdge (int s) noexcept
{
    slotDelay[s].collapse (slotDelay[s].target);
    if (cleanBlend.isEnabled())
    {
        cleanBlend.cleanDelay[s].collapse (cleanBlend.cleanDelay[s].target);
        cleanBlend.clearSlot (s);
    }
}

// Works in a fixed order: wake parked slots, judge readiness, move the mix and the model fade,
// choose at most one load, then count idle time. Later steps rely on the earlier ones; the load
// choice, for example, uses the mix just computed to tell which slot is inaudible.
void RigPlayer::runSlotMachine (int len, bool& runA, bool& runB, int& requestSlot, std::uint64_t& requestModel) noexcept
{
    const std::uint64_t wish[2] { requestedModel[0].load (relaxed), requestedModel[1].load (relaxed) };
    const double blend = (double) blendTarget.load (relaxed);

    const bool changed = wish[0] != slot.lastRequest[0] || wish[1] != slot.lastRequest[1] || blend != slot.lastBlend;
    if (changed)
    {
        for (int s = 0; s < 2; ++s)
        {
            // Any change of wish or blend wakes a parked slot. It has to warm up again, because
            // its stage was given no channels while parked.
            if (slot.parked[s])
            {
                slot.warmNeed[s] = std::max<std::int64_t> (0, slot.warmNeed[s]);
                slot.played[s] = slot.idle[s] = 0;
                slot.requested[s] = slot.refused[s] = 0;
                slot.loading[s] = slot.parked[s] = false;
            }
            // A refusal counts only against the wish that caused it; a new wish may be tried.
            if (wish[s] != slot.lastRequest[s])
                slot.refused[s] = 0;
            slot.lastRequest[s] = wish[s];
        }
        slot.lastBlend = blend;
    }

    bool warm[2], ready[2], holds[2];
    for (int s = 0; s < 2; ++s)
    {
        // Tested before this chunk is added to played. With warmNeed 1000 and chunks of 512, the
        // slot becomes ready in the third chunk, when played stands at 1024.
        warm[s] = slot.played[s] >= slot.warmNeed[s];
        ready[s] = ! slot.parked[s] && ! slot.loading[s] && slot.model[s] != 0 && warm[s];
        holds[s] = slot.model[s] == wish[s];
        if (! slot.parked[s] && ! slot.loading[s] && slot.model[s] != 0)
            slot.played[s] += len;
    }

    const double oldMix = slot.mix;
    double target = oldMix;
    // The blend position applies only when both slots are ready with the models wished for. If
    // just one holds its wish, that one plays alone; if neither does, the mix settles on the
    // nearer side, so 0.4 goes to 0. With no slot ready the mix stays where it is.
    if (ready[0] && ready[1])
    {
        if (holds[0] && holds[1])
            target = std::clamp (blend, 0.0, 1.0);
        else if (holds[0] != holds[1])
            target = holds[0] ? 0.0 : 1.0;
        else
            target = oldMix <= 0.5 ? 0.0 : 1.0;
    }
    else if (ready[0])
        target = 0.0;
    else if (ready[1])
        target = 1.0;
    // std::clamp passes a NaN blend through, and once in slot.mix it would stay there, since each
    // later step starts from the old mix.
    if (std::isnan (target))
        target = 0.0;
    slot.mix = moveToward (oldMix, target, 0.25);
    const double mix = slot.mix;

    // A slot counts as heard if either end of this chunk's ramp gives it weight.
    const bool aHeard = oldMix < 1.0 || mix < 1.0;
    const bool bHeard = oldMix > 0.0 || mix > 0.0;
    // This fade acts on the mixed output: it goes to silence while a heard slot is not ready and
    // returns once each heard slot is.
    const double fadeTarget = ((! ready[0] && aHeard) || (! ready[1] && bHeard)) ? 0.0 : 1.0;
    slot.modelFade = moveToward (slot.modelFade, fadeTarget, 0.25);

    requestSlot = -1;
    requestModel = 0;
    if (! slot.loading[0] && ! slot.loading[1])
    {
        // With nothing ready, an empty slot plays nothing and may load while "audible": otherwise a
        // refused first load of B would leave A unloaded and the rig silent for good.
        const bool inaudible[2] { mix >= 1.0, mix <= 0.0 };
        const int passes = ready[0] || ready[1] ? 1 : 2;
        const auto wants = [&] (int s) { return wish[s] != 0 && slot.model[s] != wish[s] && wish[s] != slot.refused[s]; };
        // The first pass loads only a slot with no weight in the mix, so replacing its model is
        // not heard. The second, run when neither slot is ready, takes an empty slot. A is tried
        // before B in both.
        for (int pass = 0; pass < passes && requestSlot < 0; ++pass)
            for (int s = 0; s < 2 && requestSlot < 0; ++s)
                if (wants (s) && (pass == 0 ? inaudible[s] : slot.model[s] == 0))
                {
                    requestSlot = s;
                    requestModel = wish[s];
                    // Keeps the slot from being ready and blocks further requests for either slot
                    // until an install, a refusal or a reset clears it.
                    slot.loading[s] = true;
                    slot.requested[s] = wish[s];
                }
    }

    for (int s = 0; s < 2; ++s)
    {
        const bool wasParked = slot.parked[s];
        if (changed)
        {
            slot.idle[s] = 0;
        }
        else if (slot.parked[s] || slot.loading[s] || slot.model[s] == 0 || ! warm[s])
        {
            slot.idle[s] = 0;
        }
        else
        {
            const bool silentNow = s == 0 ? (oldMix >= 1.0 && mix >= 1.0) : (oldMix <= 0.0 && mix <= 0.0);
            // Silence alone is not enough: a slot still waiting for a different model must not
            // park, unless that model was refused.
            const bool idle = (wish[s] == 0 || holds[s]) ? silentNow : (wish[s] == slot.refused[s] && silentNow);
            if (idle)
            {
                // Tested before the count grows. With a limit of 96000 and chunks of 480, the
                // count reaches the limit after 200 idle chunks and the slot parks in the next
                // one.
                if (parkAfterSamples > 0 && slot.idle[s] >= parkAfterSamples)
                    slot.parked[s] = true;
                slot.idle[s] += len;
            }
            else
            {
                slot.idle[s] = 0;
            }
        }
        if (slot.parked[s] && ! wasParked)
            parkEdge (s);
    }

    runA = ! slot.parked[0];
    runB = ! slot.parked[1];
}

// Applies newly published delays. A slot that is silent over the whole chunk jumps at once, while
// an audible one fades over delayFadeLength. If the word names a model other than the one an
// audible slot plays, slotDelaySeen is left unchanged and the word is tried again next chunk; this
// covers a delay published ahead of its model.
void RigPlayer::retargetDelays (double oldMix, double newMix) noexcept
{
    for (int s = 0; s < 2; ++s)
    {
        const auto wanted = slotDelayWanted[s].load (relaxed);
        const int w = (int) (std::uint32_t) (wanted & 0xffffffffu);
        const int d = SlotDelay::clampDelay (w);
        if (w == slotDelaySeen[s])
            continue;
        const bool inaudible = s == 0 ? (oldMix >= 1.0 && newMix >= 1.0) : (oldMix <= 0.0 && newMix <= 0.0);
        if (inaudible)
        {
            slotDelaySeen[s] = w;
            slotDelay[s].collapse (d);
            cleanBlend.cleanDelay[s].setAll (d);
            if (cleanBlend.isEnabled())
                cleanBlend.clearSlot (s);
        }
        else if (slot.model[s] != 0 && slot.model[s] == (wanted >> 32))
        {
            slotDelaySeen[s] = w;
            slotDelay[s].retarget (d, delayFadeLength);
            cleanBlend.cleanDelay[s].retarget (d, delayFadeLength);
        }
    }
}

void RigPlayer::process (float* const* channels, int channelCount, int sampleCount) noexcept
{
    // Counted before the early returns, so retired stages can be freed even while calls do no
    // work.
    blockEpoch.fetch_add (1);
    if (channelCount < 0 || sampleCount <= 0 || channels == nullptr || ! prepared || channelCount > numChannels)
        return;

    // Channels that dropped out since the last call lose their delay history; otherwise old audio
    // would sound when they return. Going from 2 to 1 clears channel 1.
    if (channelCount < lastChannels)
        for (int c = channelCount; c < lastChannels && c < 2; ++c)
        {
            for (auto& delay : slotDelay)
                delay.clearChannel (c);
            if (cleanBlend.isEnabled())
                cleanBlend.clearChannel (c);
        }
    lastChannels = channelCount;

    // With maxBlock 512, a host block of 1200 samples runs as 512, 512 and 176.
    for (int offset = 0; offset < sampleCount; offset += maxBlock)
        processChunk (channels, channelCount, offset, std::min (sampleCount - offset, maxBlock));
}

void RigPlayer::runStage (meridian::dsp::IrStage& stage, float* const* buffers, int len) noexcept
{
    auto& engine = stage.convolver();
    // Leaves the audio unfiltered when the convolver is not ready or was set up for another
    // channel count.
    if (engine.ready() && engine.channels() == numChannels && len > 0)
        engine.processBlock (buffers, len);
}

void RigPlayer::processChunk (float* const* host, int channelCount, int offset, int len) noexcept
{
    float* chans[2] {};
    for (int c = 0; c < numChannels; ++c)
    {
        if (c < channelCount && host[c] != nullptr)
            chans[c] = host[c] + offset;
        else
        {
            // Missing or null host channels get a stand-by buffer, so later steps can work on
            // numChannels pointers. It is zeroed each time because the chain writes into it.
            chans[c] = silentInput[c].data();
            std::fill_n (chans[c], len, 0.0f);
        }
    }

    for (int p = 0; p < 2; ++p)
        if (bandSlots[p].take (bandTake))
            bands[p].takeOver (bandTake);

    smoothAndApply (inputNow, inputGain.load (relaxed), chans, channelCount, len);

    cutFilters.redesignIfNeeded (sampleRate);
    cutFilters.run (1, chans, channelCount, len);

    float* dry[2] { dryCopy[0].data(), dryCopy[1].data() };
    // Copied after the input gain and the first cut filter pass, but before the tone bands and
    // models alter the signal.
    for (int c = 0; c < numChannels; ++c)
        std::memcpy (dry[c], chans[c], sizeof (float) * (size_t) len);
    // The larger latency counts: stages at 64 and 80 samples delay the dry copy by 80.
    const auto latency = std::max (stageInSlot (0)->latencySamples(), stageInSlot (1)->latencySamples());
    dryDelay.process (dry, numChannels, len, latency);

    const bool reset = resetRequest.exchange (false, std::memory_order_acq_rel);
    if (reset && cleanBlend.isEnabled())
        cleanBlend.reset();
    cleanBlend.enableIfNeeded();
    const bool blending = cleanBlend.isEnabled();
    if (blending)
        cleanBlend.writeInput (dry, len);

    bands[0].apply (chans, numChannels, len, sampleRate);
    if (! toneFilterOff[0].load (relaxed))
        runStage (toneStage[0], chans, len);

    smoothAndApply (captureNow, captureGain.load (relaxed), chans, channelCount, len);

    // Cleared before refusals and installs are taken, so an install that arrives together with a
    // reset is kept.
    if (reset)
        clearSlotState();

    const int refused = loadDone.exchange (0, std::memory_order_acq_rel);
    if (refused == 1 || refused == 2)
    {
        const int s = refused - 1;
        // Remembering the refused id stops runSlotMachine() from requesting the same model again
        // in this very chunk.
        slot.refused[s] = slot.requested[s];
        slot.requested[s] = 0;
        slot.loading[s] = false;
    }

    if (installPending.exchange (false, std::memory_order_acq_rel))
        takeInstall();

    // Read after a reset has been applied, so the ramps start from the cleared state rather than
    // from the old mix.
    const double oldMix = slot.mix;
    const double oldFade = slot.modelFade;
    bool runA = true, runB = true;
    int requestSlot = -1;
    std::uint64_t requestModel = 0;
    runSlotMachine (len, runA, runB, requestSlot, requestModel);
    const double newMix = slot.mix;
    const double newFade = slot.modelFade;
    mixStatus.store ((float) newMix, relaxed);
    retargetDelays (oldMix, newMix);

    float* bIn[2] { slotBInput[0].data(), slotBInput[1].data() };
    // B needs its own copy before A's slot gain is applied, because A works in place on chans.
    if (runB)
        for (int c = 0; c < channelCount; ++c)
            std::memcpy (bIn[c], chans[c], sizeof (float) * (size_t) len);
    const bool gainsOn = slotGainsOn.load (relaxed);
    if (runA)
        smoothAndApply (slotNow[0], gainsOn ? slotGain[0].load (relaxed) : 1.0f, chans, channelCount, len);
    if (runB)
        smoothAndApply (slotNow[1], gainsOn ? slotGain[1].load (relaxed) : 1.0f, bIn, channelCount, len);
    const bool level = applyModelLevel.load (relaxed);
    (void) stageInSlot (0)->process (chans, runA ? channelCount : 0, len, level);
    (void) stageInSlot (1)->process (bIn, runB ? channelCount : 0, len, level);
    if (requestSlot >= 0)
    {
        std::uint64_t expected = 0;
        loadRequest.compare_exchange_strong (expected, (requestModel << 1) | (std::uint64_t) requestSlot,
                                             std::memory_order_acq_rel);
    }

    const int delayed = std::min (channelCount, 2);
    if (runA)
    {
        for (int c = 0; c < delayed; ++c)
            slotDelay[0].run (chans[c], c, len, scratch.data());
        slotDelay[0].advance (len);
    }
    if (runB)
    {
        for (int c = 0; c < delayed; ++c)
            slotDelay[1].run (bIn[c], c, len, scratch.data());
        slotDelay[1].advance (len);
    }

    const float m0 = (float) oldMix, m1 = (float) newMix;
    const float f0 = (float) oldFade, f1 = (float) newFade;
    for (int c = 0; c < channelCount; ++c)
    {
        float* out = chans[c];
        const float* b = bIn[c];
        // The shortcuts need the other slot to be parked. With B parked and the mix at 0, chans
        // already holds the result; in the mirrored case B's output is copied over. Otherwise the
        // crossfade runs even at a constant mix.
        if (m0 <= 0.0f && m1 <= 0.0f && ! runB)
        {
        }
        else if (m0 >= 1.0f && m1 >= 1.0f && ! runA)
        {
            std::memcpy (out, b, sizeof (float) * (size_t) len);
        }
        else
        {
            const float step = (m1 - m0) / (float) len;
            for (int n = 0; n < len; ++n)
            {
                const float g = m0 + (float) (n + 1) * step;
                // The two weights add up to 1 at each sample, and the last sample lands on m1.
                out[n] = (1.0f - g) * out[n] + g * b[n];
            }
        }
        if (f0 < 1.0f || f1 < 1.0f)
        {
            const float step = (f1 - f0) / (float) len;
            for (int n = 0; n < len; ++n)
                out[n] *= f0 + (float) (n + 1) * step;
        }
    }
    if (blending)
    {
        const bool ran[2] { runA, runB };
        // Given the same mix and fade end points as the crossfade above, so the clean copies can
        // follow the slots.
        cleanBlend.updateTargets (slot.model, liveDelayTable.load(), oldMix, newMix, oldFade, newFade, len);
        cleanBlend.makeCopies (channelCount, ran, m0, m1, f0, f1, len);
    }

    bands[1].apply (chans, numChannels, len, sampleRate);
    if (! toneFilterOff[1].load (relaxed))
        runStage (toneStage[1], chans, len);
    if (hasBlend.load (relaxed))
    {
        if (! dryFilterOff.load (relaxed))
            runStage (dryStage, dry, len);
        // The gains move only while hasBlend is on; when it is switched on again they resume from
        // their last values.
        const float d0 = dryNow, w0 = wetNow;
        const float d1 = stepGain (dryNow, dryGain.load (relaxed), len);
        const float w1 = stepGain (wetNow, wetGain.load (relaxed), len);
        const float dStep = (d1 - d0) / (float) len, wStep = (w1 - w0) / (float) len;
        for (int c = 0; c < numChannels; ++c)
        {
            // Restarted for each channel so that all channels get the same ramp.
            float gd = d0, gw = w0;
            for (int n = 0; n < len; ++n)
            {
                gd += dStep;
                gw += wStep;
                chans[c][n] = gd * dry[c][n] + gw * chans[c][n];
            }
        }
        if (blending)
            cleanBlend.blendDry (dry, d0, d1, w0, w1, len);
    }

    if (blending)
    {
        cleanBlend.crossover (chans, channelCount, len);
        cleanBlend.finishChunk();
    }

    // Runs after the dry mix, so this pass acts on dry and wet together.
    cutFilters.run (2, chans, channelCount, len);

    smoothAndApply (outputNow, outputGain.load (relaxed), chans, channelCount, len);
}
} // namespace quillmark::rigplayer
