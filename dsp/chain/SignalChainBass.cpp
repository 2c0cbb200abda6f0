#include "dsp/chain/SignalChain.h"

#include "cabinets/CabIrSlot.h"
#include "dsp/effects/plumbing/ParameterSources.h"

#include <algorithm>
#include <cmath>

// The bass edition's path through the chain: one parameter snapshot per call, the gate,
// compressor, octave divider and envelope filter on the first channel, the amp, the
// widening, the chorus, the delay and reverb as wet stages and the cabinet.
namespace meridian::dsp
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
constexpr double tailOf (float seconds) noexcept { return static_cast<double> (seconds); }
} // namespace

void SignalChain::prepareBass (const StageSpec& spec)
{
    bassChannels = spec.numChannels;
    const StageSpec mono { spec.sampleRate, spec.maxBlockSize, 1 };
    for (auto& pair : bassCuts)
        pair.prepare (mono);

    bassOctave.setSettings (octaveSettingsFromSnapshot (snapshot));
    bassOctaveReady = bassOctave.prepare (mono);

    envelopeReady = envelope.prepare (mono);
    envelopeLog.prepare (mono.sampleRate);
    if (envelopeReady)
        envelope.updateSettings (envelopeFilterSettingsFromSnapshot (snapshot));
    envelopeSide.assign (static_cast<std::size_t> (spec.maxBlockSize), 0.0f);
    envelopeSideValid = false;

    // Settings first: the preparation starts the chorus at them, without a glide.
    chorusHanded = chorusParametersFromSnapshot (snapshot, chorusModule::Parameters {});
    chorus.setParameters (chorusHanded);
    chorusHandedOnce = true;
    chorus.prepare (spec);
    chorusReady = spec.isUsable (1.0, 3'000'000.0, 2);

    wetRack.prepare (spec);
    delayStage.prepare (spec, delayReady, snapshot.delayPresent);
    reverbStage.prepare (spec, reverbReady, snapshot.reverbPresent);
    delayMeter.prepare (spec);
    reverbMeter.prepare (spec);
}

void SignalChain::takeSnapshot (double hostBpm) noexcept
{
    snapshot = snapshotParameters (snapshotSources, hostBpm);
    updateDelayFromSnapshot (delay, snapshot);
    updateReverbFromSnapshot (reverb, snapshot);
}

bool SignalChain::runBassStages (float* const* ch, Widths widths, int n, bool clear, bool missingCabinet) noexcept
{
    const auto& s = snapshot;
    const CutSettings inner = bassInnerCutSettings (s);
    const int first = widths.chain > 0 ? 1 : 0;

    bool gateAtEnd = false;
    {
        const auto t = StageClock::now();
        if (first > 0)
            inputCut.process (ch, 1, n, inner);
        runGateWith (ch, first, n, s.gateDecayMetal, s.gateOn, s.gateThresholdDb, s.gateMuteAtStart, gateAtEnd);
        clock.add (slotGate, t);
    }

    // The envelope follows the gated signal when the gate acts after the amp.
    envelopeSideValid = false;
    if (envelopeReady && first > 0 && static_cast<int> (envelopeSide.size()) >= n)
    {
        juce::FloatVectorOperations::copy (envelopeSide.data(), ch[0], n);
        if (gateAtEnd)
            juce::FloatVectorOperations::multiply (envelopeSide.data(), gate.curve(), n);
        envelopeSideValid = true;
    }

    if (first > 0)
    {
        runBassCompressor (ch, n);
        runBassOctave (ch, n);
        runEnvelopeFilter (ch, n);
    }

    bool silent = clear;
    if (first > 0)
        silent = amp.process (ch, 1, n, stageOn (stageAmp), clear, equaliser, clock);
    else
        amp.ampLevelDb.store (-90.0f, relaxed);

    if (first > 0)
        bassCuts[cutAfterAmp].process (ch, 1, n, inner);
    if (gateAtEnd)
        applyGateCurve (ch, first, n);

    const int width = std::min (bassChannels, widths.effect);
    if (! silent)
        for (int c = 1; c < width; ++c)
            juce::FloatVectorOperations::copy (ch[c], ch[0], n);
    else
        for (int c = 0; c < width; ++c)
            juce::FloatVectorOperations::clear (ch[c], n);

    runChorus (ch, width, n);
    if (! s.delayPost)
        runBassDelay (ch, width, n);
    if (! s.reverbPost)
        runBassReverb (ch, width, n);

    {
        const auto t = StageClock::now();
        (void) cabinetStage.process (ch, width, n, cabinet, s.cabOn, missingCabinet, std::isfinite (s.cabMix) ? s.cabMix : 70.0f);
        bassCuts[cutAfterCabinet].process (ch, width, n, bassCutSettings (s));
        clock.add (slotCabinet, t);
    }

    if (s.delayPost)
        runBassDelay (ch, width, n);
    if (s.reverbPost)
        runBassReverb (ch, width, n);
    effectTailSeconds.store (tailOf (delay.tailSeconds()) + tailOf (reverb.tailSeconds()), relaxed);
    return silent;
}

void SignalChain::runBassCompressor (float* const* ch, int n) noexcept
{
    if (! compressorReady)
        return;
    const auto& s = snapshot;
    const auto t = StageClock::now();
    const FadeSpan span = fadeSpan (compressorFade, s.comp > 0.0f && s.compOn, n);
    compressor::WetRamp ramp;
    ramp.startGain = span.from;
    ramp.endGain = span.to;
    ramp.ramp = span.moving;
    ramp.length = std::max (1, span.count);
    compressors[0].process (&ch[0], 1, n, ramp, std::clamp (s.compAttack, 0, 2), std::clamp (s.compRelease, 0, 2), s.comp,
                            s.compThreshold, s.compRatio, std::clamp (s.compCharacter, 0, 4));
    bassCuts[cutAfterCompressor].process (ch, 1, n, bassInnerCutSettings (s));
    meters.compMeter.store (compressors[0].gainReductionDb(), relaxed);
    clock.add (slotCompressor, t);
}

void SignalChain::runBassOctave (float* const* ch, int n) noexcept
{
    if (! bassOctaveReady)
        return;
    const auto t = StageClock::now();
    bassOctave.setSettings (octaveSettingsFromSnapshot (snapshot));
    runOctaveDivider (bassOctave, ch, 1, n, snapshot.octave > 0.0f && snapshot.octaveOn);
    bassCuts[cutAfterOctave].process (ch, 1, n, bassInnerCutSettings (snapshot));
    clock.add (slotOctave, t);
}

void SignalChain::publishPedalFlags() noexcept
{
    const auto& s = snapshot;
    meters.octaveActive.store (s.octave > 0.0f && s.octaveOn, relaxed);
    meters.envelopeActive.store (pointers.filter != nullptr && s.filterOn && s.filter > 0.0f, relaxed);
    meters.chorusActive.store (s.chorus > 0.0f && s.chorusOn, relaxed);
}

void SignalChain::runEnvelopeFilter (float* const* ch, int n) noexcept
{
    if (! envelopeReady)
        return;
    const auto& s = snapshot;
    const auto t = StageClock::now();
    publishPedalFlags();
    const auto settings = envelopeFilterSettingsFromSnapshot (s);
    const bool active = pointers.filter != nullptr && s.filterOn && s.filter > 0.0f;
    if (! active || ! envelopeDisplayOpen.load (relaxed))
    {
        envelopeLogging = false;
        envelope.updateSettings (settings);
        envelope.process (ch, 1, n, envelopeSide.data(), envelopeSideValid);
        clock.add (slotEnvelope, t);
        return;
    }
    if (! envelopeLogging)
        envelopeLog.restart();
    envelopeLogging = true;
    for (int done = 0; done < n;)
    {
        const int k = std::min (n - done, envelopeLog.samplesToPeriodEnd());
        float* piece[1] { ch[0] + done };
        envelope.updateSettings (settings);
        envelope.process (piece, 1, k, envelopeSide.data() + done, envelopeSideValid);
        envelopeLog.advance (k, envelope.currentFrequencyHz());
        done += k;
    }
    clock.add (slotEnvelope, t);
}

void SignalChain::runChorus (float* const* ch, int width, int n) noexcept
{
    if (! chorusReady || width <= 0)
        return;
    const auto& s = snapshot;
    const auto t = StageClock::now();
    publishPedalFlags();
    const auto wanted = chorusParametersFromSnapshot (s, chorusHanded);
    if (! chorusHandedOnce || ! (wanted == chorusHanded))
    {
        chorus.setParameters (wanted);
        chorusHanded = wanted;
        chorusHandedOnce = true;
    }
    (void) chorus.process (ch, width, n);
    clock.add (slotChorus, t);
}

template <typename Engine>
void SignalChain::runBassWet (WetStage& stage, Engine& engine, WetMeterRing& meter, PeakTrace* trace, bool present, bool on,
                              float mix, int slot, float* const* ch, int width, int n) noexcept
{
    const bool ran = stage.prepared && (present || stage.active);
    const auto t = StageClock::now();
    runWetStage (stage, engine, wetRack, present, on, mix > 0.0f, ch, std::min (width, 2), n, meter, true);
    if (trace != nullptr && ran)
        trace->push (ch, std::min (width, 2), n, present && on);
    if (ran)
        clock.add (slot, t);
}

void SignalChain::runBassDelay (float* const* ch, int width, int n) noexcept
{
    const auto& s = snapshot;
    runBassWet (delayStage, delay, delayMeter, displays.delayTrace, s.delayPresent, s.delayOn, s.delayMix, slotDelay, ch, width, n);
}

void SignalChain::runBassReverb (float* const* ch, int width, int n) noexcept
{
    const auto& s = snapshot;
    runBassWet (reverbStage, reverb, reverbMeter, displays.reverbTrace, s.reverbPresent, s.reverbOn, s.reverbMix, slotReverb, ch, width, n);
}

} // namespace meridian::dsp
