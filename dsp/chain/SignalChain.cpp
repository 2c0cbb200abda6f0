#include "dsp/chain/SignalChain.h"

#include "cabinets/CabIrSlot.h"
#include "dsp/effects/plumbing/ParameterSources.h"
#include "dsp/math/LargestMagnitude.h"
#include "dsp/math/OnePole.h"
#include "dsp/tuner/TunerFeed.h"

#include <algorithm>
#include <cmath>

namespace meridian::dsp
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
constexpr int routerChunk = 256;
constexpr double maxUsableRate = 3'000'000.0;

float gainOrZero (float dB) noexcept { return std::isfinite (dB) && dB > -100.0f ? std::pow (10.0f, dB / 20.0f) : 0.0f; }

float levelDb (float peak) noexcept { return peak > 0.0f ? std::max (-90.0f, 20.0f * std::log10 (peak)) : -90.0f; }

float peakOf (const float* const* ch, int width, int n) noexcept
{
    float peak = 0.0f;
    for (int c = 0; c < width; ++c)
        peak = largestMagnitude (ch[c], n, peak);
    return peak;
}

/** Sample i gets from + i (to - from) / n; a steady gain of 1 does nothing. */
void rampChannels (float* const* ch, int width, int n, float from, float to) noexcept
{
    if (from == to)
    {
        if (to != 1.0f)
            for (int c = 0; c < width; ++c)
                juce::FloatVectorOperations::multiply (ch[c], to, n);
        return;
    }
    const float slope = (to - from) / static_cast<float> (n);
    for (int c = 0; c < width; ++c)
        for (int i = 0; i < n; ++i)
            ch[c][i] *= from + static_cast<float> (i) * slope;
}

bool isOn (std::atomic<float>* p) noexcept { return ParameterPointers::isOn (p); }

int roundedChoiceOf (const std::atomic<float>* p, int fallback) noexcept
{
    return p != nullptr ? static_cast<int> (roundedChoice (p->load (relaxed))) : fallback;
}
} // namespace

SignalChain::SignalChain (const EditionFeatures& editionIn, const ParameterPointers& pointersIn, CabIrSlot& cabinetIn,
                          TunerFeed& tunerIn)
    : edition (editionIn), pointers (pointersIn), cabinet (cabinetIn), tuner (tunerIn)
{
}

bool SignalChain::driveActive() const noexcept
{
    return ! edition.isBass() && edition.hasDrive && pointers.driveGain != nullptr
           && isOn (pointers.stagePresence[stageDrive]);
}

void SignalChain::prepare (double rateIn, int blockIn, int channels, bool bypassed)
{
    const bool usable = rateIn > 0.0 && rateIn <= maxUsableRate;
    sampleRate = rateIn > 0.0 && std::isfinite (rateIn) ? rateIn : 48000.0;
    const double fs = sampleRate;
    maxBlock = std::max (1, blockIn);
    chainChannels = channels >= 2 ? 2 : 1;
    const int n = std::max (1, channels);
    const StageSpec spec { fs, maxBlock, chainChannels };

    eqSources = eqParameterSourcesFor (pointers);
    delaySources = delayParameterSourcesFor (pointers);
    reverbSources = reverbParameterSourcesFor (pointers);

    routerReady = false;
    routerRow.assign (routerChunk, 0.0f);

    dryWireLength = std::max (2, static_cast<int> (std::ceil (0.5 * fs)) + maxBlock);
    for (auto& row : dryWire)
        row.assign (static_cast<std::size_t> (dryWireLength), 0.0f);
    for (auto& row : dryWireOut)
        row.assign (static_cast<std::size_t> (maxBlock), 0.0f);
    dryWireWrite = 0;

    inputGain = gainOrZero (raw (pointers.inTrim, 0.0f));
    outputGain = gainOrZero (raw (pointers.outTrim, 0.0f));
    tunerMuteGain = stageOn (stageTuner) && raw (pointers.tunerMute, 0.0f) > 0.5f ? 0.0f : 1.0f;
    bypassFade.prepare ({ usable ? fs : 0.0, maxBlock, chainChannels }, ! bypassed);
    litPole = static_cast<float> (dspmath::cornerDecay (3000.0, fs));
    litFast = static_cast<float> (dspmath::onePoleCoefficient (0.005, fs));
    litSlow = static_cast<float> (dspmath::onePoleCoefficient (0.15, fs));
    litY = litPrevious = litFastPower = litSlowPower = 0.0f;
    reverbInput.prepare (spec);
    reverbOutput.prepare (spec);

    equaliser.prepare (spec);
    equaliser.update (eqSettingsFromParameters (eqSources), edition.isBass());
    inputCut.prepare (spec);

    GateSettings gateSettings;
    gateDecayApplied = roundedChoiceOf (pointers.gateDecay, 0);
    gateSettings.closeMs = gateCloseMsForDecay (gateDecayApplied);
    if (n <= 16)
        gate.prepare ({ fs > 1000.0 ? fs : 48000.0, maxBlock, n }, gateSettings, stageOn (stageGate));

    compressorReady = false;
    secondCompressorUsed = false;
    compressorFade.prepare (spec, stageOn (stageCompressor) && raw (pointers.comp, 0.0f) > 0.0f);
    if ((edition.hasCompressor || edition.isBass()) && pointers.comp != nullptr)
    {
        compressorReady = compressors[0].prepare (spec) && compressors[1].prepare (spec);
        for (auto& c : compressors)
            c.setAmountState (std::clamp (raw (pointers.comp, 0.0f), 0.0f, 1.0f));
    }

    driveFade.prepare (spec, stageOn (stageDrive));
    for (auto& row : stageDry)
        row.assign (static_cast<std::size_t> (maxBlock), 0.0f);
    driveLine.prepare (driveLatency);
    if (pointers.driveGain != nullptr)
        for (auto& d : drives)
            d.prepare (spec);

    octaveReady = false;
    if (edition.hasOctave && pointers.octave != nullptr)
    {
        octave.setSettings (octaveSettingsFor (raw (pointers.octave, 0.0f), raw (pointers.octaveToneHz, 120.0f),
                                               stageOn (stageGate), raw (pointers.gateThreshold, -50.0f)));
        octaveReady = octave.prepare (spec);
    }
    octaveFeed.prepare (spec);

    phaser.prepare (spec);
    phaserFade.prepare (spec, edition.hasPhaser && stageOn (stagePhaser));
    phaserPrimed = false;

    delayReady = delay.prepare (spec);
    reverbReady = reverb.prepare (spec);
    if (edition.isBass())
    {
        snapshotSources = snapshotSourcesFor (pointers, edition);
        takeSnapshot (0.0);
    }
    else
    {
        updateDelayFromParameters (delay, delaySources, 0.0);
        updateReverbFromParameters (reverb, reverbSources);
    }
    effectTailSeconds.store (static_cast<double> (delay.tailSeconds()) + static_cast<double> (reverb.tailSeconds()));

    boostLength = static_cast<int> (std::floor (0.015 * fs));
    boostCurrent = boostTarget = 1.0f;
    boostRemaining = 0;

    // The limiter, 4x oversampled with its look-ahead; it always delays, on or off.
    const int limiterChannels = std::max (2, n);
    const float ceiling = raw (pointers.limiterCeiling, -0.3f);
    const bool limiterReady = usable && n <= limiterChannelsMax && std::ceil (0.02 * fs) >= 2.0
                              && limiter.prepare ({ fs, maxBlock, limiterChannels }, limiterSettingsForCeiling (ceiling));
    limiterCeilingApplied = ceiling;
    limiterLatencySamples.exchange (limiterReady ? limiter.latencySamples() : 0);
    limiterLine.prepare (std::max (1, limiterLatencySamples.load()), std::min (limiterChannels, limiterChannelsMax));
    for (auto& row : limiterDry)
        row.assign (static_cast<std::size_t> (maxBlock), 0.0f);
    limiterFade.prepare (spec, stageOn (stageLimiter));

    amp.prepare (spec, stageOn (stageAmp));
    cabinetStage.prepare (spec, stageOn (stageCabinet));
    if (edition.isBass())
        prepareBass (spec);
    load.reset();
}

SignalChain::Widths SignalChain::channelPlan (int numChannels) const noexcept
{
    if (numChannels <= 0)
        return {};
    if (edition.isBass())
        return { 1, std::min (std::max (chainChannels, 1), std::min (numChannels, 2)) };
    const int n = std::min (numChannels, chainChannels);
    const int mode = std::clamp (roundedChoiceOf (pointers.stereoMode, 0), 0, 2);
    if (mode == 1)
        return { n, n };
    if (mode == 2)
        return { 1, n };
    return { 1, 1 };
}

void SignalChain::process (juce::AudioBuffer<float>& buffer, const ChainCall& call) noexcept
{
    juce::ScopedNoDenormals noDenormals;
    clock.start();

    const int n = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    if (n <= 0 || n > maxBlock)
        return;
    float* const* ch = buffer.getArrayOfWritePointers();
    displays = call.feeds;

    if (! buffer.hasBeenCleared())
        for (int c = call.inputChannels; c < std::min (call.outputChannels, numChannels); ++c)
            buffer.clear (c, 0, n);

    // A non-finite input sample would poison every filter and capture state after it.
    if (! buffer.hasBeenCleared())
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < n; ++i)
                if (! std::isfinite (ch[c][i]))
                    ch[c][i] = 0.0f;

    mixInputs (buffer, call);

    const int inputsUsed = call.inputChannels >= 2 && numChannels >= 2 ? 2 : 1;
    writeDryWire (buffer, inputsUsed, n);

    const bool clear = buffer.hasBeenCleared();
    const float inTarget = gainOrZero (raw (pointers.inTrim, 0.0f));
    if (! clear)
        rampChannels (ch, numChannels, n, inputGain, inTarget);
    inputGain = inTarget;

    if (stageOn (stageTuner) && numChannels > 0)
    {
        const auto t = StageClock::now();
        tuner.push (ch[0], n);
        clock.add (slotTuner, t);
    }

    equaliser.update (eqSettingsFromParameters (eqSources), edition.isBass());
    if (edition.isBass())
    {
        takeSnapshot (call.hostBpm);
    }
    else
    {
        updateDelayFromParameters (delay, delaySources, call.hostBpm);
        updateReverbFromParameters (reverb, reverbSources);
    }
    effectTailSeconds.store (static_cast<double> (delay.tailSeconds()) + static_cast<double> (reverb.tailSeconds()), relaxed);
    amp.levelCompensation.store (isOn (pointers.packLevelComp), relaxed);

    const Widths widths = channelPlan (numChannels);
    meterInput (ch, widths.chain, n, clear);
    if (call.viewLitByGuitar && widths.chain > 0)
        followGuitarLight (ch[0], n, clear ? 0.0f : peakOf (ch, widths.chain, n));

    if (edition.isBass())
    {
        (void) runBassStages (ch, widths, n, clear, call.cabinetMissing);
        finishBlock (buffer, call, widths, inputsUsed);
        return;
    }

    bool gateAtEnd = false;
    {
        const auto t = StageClock::now();
        if (widths.chain > 0)
            inputCut.process (ch, widths.chain, n, guitarInputCutSettings());
        runGate (ch, widths.chain, n, gateAtEnd);
        clock.add (slotGate, t);
    }

    if (widths.chain > 0)
    {
        runOctave (ch, widths.chain, n);
        runCompressor (ch, widths.chain, n);
        runDrive (ch, widths.chain, n);
    }

    bool silent = clear;
    if (widths.chain > 0)
        silent = amp.process (ch, widths.chain, n, stageOn (stageAmp), clear, equaliser, clock);
    else
        amp.ampLevelDb.store (-90.0f, relaxed);

    if (gateAtEnd)
        applyGateCurve (ch, widths.chain, n);

    if (! silent)
        for (int c = widths.chain; c < widths.effect; ++c)
            juce::FloatVectorOperations::copy (ch[c], ch[0], n);
    else
        for (int c = 0; c < widths.effect; ++c)
            juce::FloatVectorOperations::clear (ch[c], n);

    const bool delayPost = raw (pointers.delayPlace, 0.0f) > 0.5f;
    const bool reverbPost = raw (pointers.reverbPlace, 0.0f) > 0.5f;
    const bool phaserPost = raw (pointers.phaserPlace, 0.0f) > 0.5f;
    auto mark = StageClock::now();
    if (! phaserPost)
        mark = runPhaser (ch, widths.effect, n, mark);
    if (! delayPost)
        mark = runDelay (ch, widths.effect, n, mark);
    if (! reverbPost)
        mark = runReverb (ch, widths.effect, n, mark);

    (void) cabinetStage.process (ch, widths.effect, n, cabinet, stageOn (stageCabinet), call.cabinetMissing);
    mark = clock.add (slotCabinet, mark);

    if (phaserPost)
        mark = runPhaser (ch, widths.effect, n, mark);
    if (delayPost)
        mark = runDelay (ch, widths.effect, n, mark);
    if (reverbPost)
        (void) runReverb (ch, widths.effect, n, mark);

    finishBlock (buffer, call, widths, inputsUsed);
}

void SignalChain::finishBlock (juce::AudioBuffer<float>& buffer, const ChainCall& call, Widths widths, int inputsUsed) noexcept
{
    const int n = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    float* const* ch = buffer.getArrayOfWritePointers();
    runBoost (ch, widths.effect, n, call.boostSlot);

    const auto outputStart = StageClock::now();
    const float outTarget = gainOrZero (raw (pointers.outTrim, 0.0f));
    rampChannels (ch, widths.effect, n, outputGain, outTarget);
    outputGain = outTarget;

    runLimiter (ch, widths.effect, n);

    for (int c = std::max (widths.effect, 1); c < numChannels; ++c)
        juce::FloatVectorOperations::copy (ch[c], ch[0], n);

    runBypass (ch, numChannels, inputsUsed, n, call.bypassed);

    const float muteTarget = stageOn (stageTuner) && raw (pointers.tunerMute, 0.0f) > 0.5f ? 0.0f : 1.0f;
    rampChannels (ch, numChannels, n, tunerMuteGain, muteTarget);
    tunerMuteGain = muteTarget;

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < n; ++i)
            if (! std::isfinite (ch[c][i]))
                ch[c][i] = 0.0f;
    buffer.setNotClear();

    meters.limiterActive.store (meters.limiterReductionDb.load (relaxed) < -0.01f, relaxed);
    const float outPeak = peakOf (ch, numChannels, n);
    meters.outputLevelDb.store (levelDb (outPeak), relaxed);
    if (outPeak > 1.0f)
        meters.outputClip.store (true, relaxed);
    if (displays.levelHistory != nullptr)
        displays.levelHistory->push ({ meters.inputLevelDb.load (relaxed), meters.gateLevelDb.load (relaxed),
                                       amp.ampLevelDb.load (relaxed), cabinetStage.cabLevelDb.load (relaxed),
                                       meters.outputLevelDb.load (relaxed) },
                                     outPeak > 1.0f);
    if (displays.beatClock != nullptr)
        displays.beatClock->advance (call.hostBpm, n);

    clock.finish (outputStart);
    load.update (clock, n, sampleRate, clock.get (slotTotal) * 1e-9);
}

void SignalChain::mixInputs (juce::AudioBuffer<float>& buffer, const ChainCall& call) noexcept
{
    const int choice = call.inputChoice;
    router.routing.store (choice == 1   ? inputRouter::routingWord (0, 1, inputRouter::noInput)
                          : choice == 2 ? inputRouter::routingWord (inputRouter::modeBoth, 0, 1)
                                        : inputRouter::routingWord (0, 0, inputRouter::noInput),
                          relaxed);

    const int n = buffer.getNumSamples();
    const bool mixes = buffer.getNumChannels() >= 2 && call.inputChannels >= 2 && ! routerRow.empty()
                       && (edition.isBass() || roundedChoiceOf (pointers.stereoMode, 0) != 1);
    if (! mixes)
    {
        routerReady = false;
        return;
    }
    if (! routerReady)
    {
        router.prepare ({ sampleRate, maxBlock, chainChannels }, 3);
        routerReady = true;
    }
    const int chunk = static_cast<int> (routerRow.size());
    float* out[1] { routerRow.data() };
    for (int start = 0; start < n; start += chunk)
    {
        const int k = std::min (chunk, n - start);
        const float* in[2] { buffer.getReadPointer (0, start), buffer.getReadPointer (1, start) };
        router.route (in, 2, out, 1, k);
        juce::FloatVectorOperations::copy (buffer.getWritePointer (0, start), routerRow.data(), k);
    }
}

void SignalChain::writeDryWire (const juce::AudioBuffer<float>& buffer, int inputsUsed, int n) noexcept
{
    const int delaySamples = std::clamp (dryWireDelay.load (relaxed), 0, dryWireLength - 1);
    const int channels = std::min (2, std::min (inputsUsed, buffer.getNumChannels()));
    int write = dryWireWrite;
    for (int c = 0; c < channels; ++c)
    {
        const float* in = buffer.getReadPointer (c);
        auto& ring = dryWire[static_cast<std::size_t> (c)];
        auto& out = dryWireOut[static_cast<std::size_t> (c)];
        write = dryWireWrite;
        if (delaySamples + n <= dryWireLength)
        {
            // No sample of the block is written over before it is read: the block in, then out,
            // each in up to two pieces around the ring's wrap.
            const int toWrap = std::min (n, dryWireLength - write);
            std::copy (in, in + toWrap, ring.begin() + write);
            std::copy (in + toWrap, in + n, ring.begin());
            int read = write - delaySamples;
            if (read < 0)
                read += dryWireLength;
            const int readToWrap = std::min (n, dryWireLength - read);
            std::copy (ring.begin() + read, ring.begin() + read + readToWrap, out.begin());
            std::copy (ring.begin(), ring.begin() + (n - readToWrap), out.begin() + readToWrap);
            write = (write + n) % dryWireLength;
            continue;
        }
        for (int i = 0; i < n; ++i)
        {
            ring[static_cast<std::size_t> (write)] = in[i];
            int read = write - delaySamples;
            if (read < 0)
                read += dryWireLength;
            out[static_cast<std::size_t> (i)] = ring[static_cast<std::size_t> (read)];
            write = write + 1 == dryWireLength ? 0 : write + 1;
        }
    }
    if (channels > 0)
        dryWireWrite = write;
}

void SignalChain::meterInput (float* const* ch, int width, int n, bool clear) noexcept
{
    const float peak = clear ? 0.0f : peakOf (ch, width, n);
    meters.inputLevelDb.store (levelDb (peak), relaxed);
    if (peak > 1.0f)
        meters.inputClip.store (true, relaxed);
}

void SignalChain::followGuitarLight (const float* x, int n, float peak) noexcept
{
    float largestRatio = 1.0f;
    for (int i = 0; i < n; ++i)
    {
        litY = litPole * (litY + x[i] - litPrevious);
        litPrevious = x[i];
        const float power = litY * litY;
        litFastPower += litFast * (power - litFastPower);
        litSlowPower += litSlow * (power - litSlowPower);
        largestRatio = std::max (largestRatio, litFastPower / std::max (litSlowPower, 1e-12f));
    }
    if (std::abs (litY) < 1e-15f)
        litY = 0.0f;
    ChainMeters::raise (meters.viewLitPeak, peak);
    ChainMeters::raise (meters.viewLitRatio, largestRatio);
}

void SignalChain::runGate (float* const* ch, int width, int n, bool& gateAtEnd) noexcept
{
    runGateWith (ch, width, n, roundedChoiceOf (pointers.gateDecay, 0), stageOn (stageGate),
                 raw (pointers.gateThreshold, -50.0f), roundedChoiceOf (pointers.gatePos, 1) == 0, gateAtEnd);
}

void SignalChain::runGateWith (float* const* ch, int width, int n, int decay, bool on, float threshold, bool atStart,
                               bool& gateAtEnd) noexcept
{
    if (decay != gateDecayApplied)
    {
        GateSettings settings;
        settings.closeMs = gateCloseMsForDecay (decay);
        gate.setParameters (settings);
        gateDecayApplied = decay;
    }
    const float last = gate.process (ch, width, n, on, threshold);
    const bool covers = gate.validSamples() >= n && width > 0;
    if (covers && atStart)
        applyGateCurve (ch, width, n);
    gateAtEnd = covers && ! atStart;

    meters.gateLevelDb.store (levelDb (last), relaxed);
    meters.gateBiting.store (last < 0.9f && meters.inputLevelDb.load (relaxed) > threshold, relaxed);
}

void SignalChain::applyGateCurve (float* const* ch, int width, int n) noexcept
{
    const float* curve = gate.curve();
    for (int c = 0; c < width; ++c)
        juce::FloatVectorOperations::multiply (ch[c], curve, n);
}

void SignalChain::runOctaveDivider (octaveDivider& divider, float* const* ch, int width, int n, bool active) noexcept
{
    if (! active || ! octaveDisplayOpen.load (std::memory_order_relaxed) || width <= 0)
    {
        divider.process (ch, width, n);
        return;
    }
    constexpr int piece = static_cast<int> (std::tuple_size_v<decltype (octaveDryPiece)>);
    float* parts[2] {};
    for (int done = 0; done < n; done += piece)
    {
        const int k = std::min (piece, n - done);
        for (int c = 0; c < width && c < 2; ++c)
            parts[c] = ch[c] + done;
        std::copy_n (parts[0], k, octaveDryPiece.data());
        divider.process (parts, std::min (width, 2), k);
        octaveFeed.add (octaveDryPiece.data(), parts[0], k);
    }
}

void SignalChain::runOctave (float* const* ch, int width, int n) noexcept
{
    if (! octaveReady || ! edition.hasOctave || pointers.octave == nullptr)
        return;
    const auto t = StageClock::now();
    const bool active = stageOn (stageOctave);
    octave.setSettings (octaveSettingsFor (active ? raw (pointers.octave, 0.0f) : 0.0f, raw (pointers.octaveToneHz, 120.0f),
                                           stageOn (stageGate), raw (pointers.gateThreshold, -50.0f)));
    runOctaveDivider (octave, ch, std::min (width, 2), n, active && raw (pointers.octave, 0.0f) > 0.0f);
    clock.add (slotOctave, t);
}

void SignalChain::runCompressor (float* const* ch, int width, int n) noexcept
{
    if (! compressorReady || ! edition.hasCompressor || pointers.comp == nullptr)
        return;
    const auto t = StageClock::now();
    const float amount = raw (pointers.comp, 0.0f);
    const FadeSpan span = fadeSpan (compressorFade, amount > 0.0f && stageOn (stageCompressor), n);
    compressor::WetRamp ramp;
    ramp.startGain = span.from;
    ramp.endGain = span.to;
    ramp.ramp = span.moving;
    ramp.length = std::max (1, span.count);
    const int attack = std::clamp (roundedChoiceOf (pointers.compAttack, 1), 0, 2);
    const int release = std::clamp (roundedChoiceOf (pointers.compRelease, 0), 0, 2);
    const int character = std::clamp (roundedChoiceOf (pointers.compCharacter, 2), 0, 4);
    const float threshold = raw (pointers.compThreshold, -24.0f);
    const float ratio = raw (pointers.compRatio, 4.0f);
    compressors[0].process (&ch[0], 1, n, ramp, attack, release, amount, threshold, ratio, character);
    if (width >= 2)
    {
        if (! secondCompressorUsed)
        {
            (void) compressors[1].prepare ({ sampleRate, maxBlock, chainChannels });
            compressors[1].setAmountState (std::clamp (amount, 0.0f, 1.0f));
            secondCompressorUsed = true;
        }
        compressors[1].process (&ch[1], 1, n, ramp, attack, release, amount, threshold, ratio, character);
    }
    meters.compMeter.store (compressors[0].gainReductionDb(), relaxed);
    clock.add (slotCompressor, t);
}

void SignalChain::runDrive (float* const* ch, int width, int n) noexcept
{
    if (! driveActive() || pointers.driveTone == nullptr || pointers.driveVolume == nullptr)
    {
        if (driveFade.value != 0.0f)
        {
            for (auto& d : drives)
                d.reset();
            driveFade.value = 0.0f;
        }
        return;
    }
    const auto t = StageClock::now();
    const int w = std::min (width, 2);
    ChainMeters::raise (meters.drivePeakIn, peakOf (ch, w, n));
    const FadeSpan span = fadeSpan (driveFade, isOn (pointers.stageSwitches[stageDrive]), n);
    float* dryRows[2] { stageDry[0].data(), stageDry[1].data() };
    driveLine.process (ch, dryRows, w, n, driveLatency);
    if (span.moving || span.to > 0.0f)
    {
        for (int c = 0; c < w; ++c)
        {
            drives[static_cast<std::size_t> (c)].setTargets (raw (pointers.driveGain, 5.0f), raw (pointers.driveTone, 5.0f),
                                                             raw (pointers.driveVolume, 0.0f));
            drives[static_cast<std::size_t> (c)].process (&ch[c], 1, n);
        }
        if (span.moving)
            crossfade (ch, dryRows, w, span, n);
    }
    else
    {
        for (int c = 0; c < w; ++c)
            juce::FloatVectorOperations::copy (ch[c], dryRows[c], n);
    }
    ChainMeters::raise (meters.drivePeakOut, peakOf (ch, w, n));
    clock.add (slotDrive, t);
}

StageClock::Ticks SignalChain::runPhaser (float* const* ch, int width, int n, StageClock::Ticks from) noexcept
{
    if (width <= 0 || pointers.phaserMix == nullptr || ! edition.hasPhaser || edition.isBass())
        return from;
    const FadeSpan span = fadeSpan (phaserFade, stageOn (stagePhaser), n);
    if (! span.moving && span.to <= 0.0f)
    {
        phaserPrimed = false;
        return from;
    }
    phaserModule::Settings settings;
    settings.mix = raw (pointers.phaserMix, 0.0f) / 100.0f;
    settings.rateHz = raw (pointers.phaserRate, 0.05f);
    settings.depth = raw (pointers.phaserDepth, 0.0f);
    settings.feedback = raw (pointers.phaserFeedback, 0.0f);
    settings.stages = raw (pointers.phaserStages, 0.0f) > 0.5f ? 6 : 4;
    if (! phaserPrimed)
    {
        phaser.snapTo (settings);
        phaserPrimed = true;
    }
    const int w = std::min (width, 2);
    float* dryRows[2] { stageDry[0].data(), stageDry[1].data() };
    if (span.moving)
        for (int c = 0; c < w; ++c)
            juce::FloatVectorOperations::copy (dryRows[c], ch[c], n);
    phaser.process (ch, w, n, settings);
    if (span.moving)
        crossfade (ch, dryRows, w, span, n);
    return clock.add (slotPhaser, from);
}

StageClock::Ticks SignalChain::runDelay (float* const* ch, int width, int n, StageClock::Ticks from) noexcept
{
    if (! delayReady)
    {
        delay.reset();
        return from;
    }
    delay.process (ch, std::min (width, 2), n, stageOn (stageDelay));
    if (displays.delayTrace != nullptr)
        displays.delayTrace->push (ch, std::min (width, 2), n, stageOn (stageDelay));
    return clock.add (slotDelay, from);
}

StageClock::Ticks SignalChain::runReverb (float* const* ch, int width, int n, StageClock::Ticks from) noexcept
{
    if (! reverbReady)
    {
        reverb.reset();
        return from;
    }
    const bool on = stageOn (stageReverb);
    float* dryCopy = stageDry[0].data();
    if (width > 0)
    {
        juce::FloatVectorOperations::copy (dryCopy, ch[0], n);
        reverbInput.push (on ? ch[0] : nullptr, n, 11);
    }
    reverb.process (ch, std::min (width, 2), n, on);
    if (width > 0)
    {
        juce::FloatVectorOperations::subtract (dryCopy, ch[0], dryCopy, n); // wet = out - dry
        reverbOutput.push (dryCopy, n, 11);
    }
    if (displays.reverbTrace != nullptr)
        displays.reverbTrace->push (ch, std::min (width, 2), n, on);
    return clock.add (slotReverb, from);
}

void SignalChain::runBoost (float* const* ch, int numChannels, int n, int boostSlot) noexcept
{
    // A device with a boost selector engages the boost from that selector; otherwise Amp Boost does.
    bool engaged = false;
    if (boostSlot == 0 || boostSlot == 1)
        engaged = juce::roundToInt (raw (pointers.preampSel[static_cast<std::size_t> (boostSlot)], 0.0f)) > 0;
    else
        engaged = isOn (pointers.preampBoost) && pointers.preampBoost != nullptr;
    float target = 1.0f;
    if (! edition.isBass() && stageOn (stageAmp) && engaged)
        target = gainOrZero (raw (pointers.outBoost, 0.0f));
    if (target != boostTarget)
    {
        boostTarget = target;
        boostRemaining = std::max (1, boostLength);
        boostStep = (target - boostCurrent) / static_cast<float> (boostRemaining);
    }
    if (boostRemaining > 0)
    {
        for (int i = 0; i < n; ++i)
        {
            if (boostRemaining > 0)
            {
                --boostRemaining;
                boostCurrent = boostRemaining == 0 ? boostTarget : boostCurrent + boostStep;
            }
            for (int c = 0; c < numChannels; ++c)
                ch[c][i] *= boostCurrent;
        }
    }
    else if (boostCurrent != 1.0f)
    {
        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::multiply (ch[c], boostCurrent, n);
    }
}

void SignalChain::runLimiter (float* const* ch, int numChannels, int n) noexcept
{
    if (! limiter.isPrepared())
    {
        meters.limiterReductionDb.store (0.0f, relaxed);
        return;
    }
    const auto t = StageClock::now();
    const int channels = std::min (numChannels, limiterChannelsMax);
    const float ceiling = raw (pointers.limiterCeiling, -0.3f);
    if (! juce::approximatelyEqual (ceiling, limiterCeilingApplied))
    {
        limiter.setParameters (limiterSettingsForCeiling (ceiling));
        limiterCeilingApplied = ceiling;
    }

    const FadeSpan span = fadeSpan (limiterFade, stageOn (stageLimiter), n);
    float* dryRows[limiterChannelsMax] {};
    for (int c = 0; c < channels; ++c)
    {
        dryRows[c] = limiterDry[static_cast<std::size_t> (c)].data();
        juce::FloatVectorOperations::copy (dryRows[c], ch[c], n);
    }
    // The dry copy always goes through the look-ahead ring, so the latency never changes.
    limiterLine.delay (dryRows, channels, n);
    if (span.moving)
    {
        limiter.process (ch, channels, n);
        crossfade (ch, dryRows, channels, span, n);
    }
    else if (span.to > 0.0f)
    {
        limiter.process (ch, channels, n);
    }
    else
    {
        // Off: the limiter keeps warm on the block, which then takes the delayed copy.
        limiter.process (ch, channels, n);
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::copy (ch[c], dryRows[c], n);
    }
    const bool on = span.moving || span.to > 0.0f;
    meters.limiterReductionDb.store (on ? limiter.gainReductionDb() : 0.0f, relaxed);
    clock.add (slotLimiter, t);
}

void SignalChain::runBypass (float* const* ch, int numChannels, int inputsUsed, int n, bool bypassed) noexcept
{
    const FadeSpan span = fadeSpan (bypassFade, ! bypassed, n);
    const int channels = std::min (numChannels, 8);
    if (! span.moving && span.to >= 1.0f)
        return;
    for (int c = 0; c < channels; ++c)
    {
        const float* dry = dryWireOut[static_cast<std::size_t> (c < inputsUsed ? c : 0)].data();
        if (! span.moving)
        {
            juce::FloatVectorOperations::copy (ch[c], dry, n);
            continue;
        }
        float* rows[1] { ch[c] };
        const float* dryRows[1] { dry };
        crossfade (rows, dryRows, 1, span, n);
    }
}
} // namespace meridian::dsp
