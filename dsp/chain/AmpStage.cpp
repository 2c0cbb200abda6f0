/*
 * Runs the captured amp in place with its gains, mute, equaliser and on/off fades, and feeds the
 * meters and traces. process applies input gain, level trim, captures, mute and equaliser in that
 * order; during a fade it then blends in a dry copy delayed by the capture latency. Settings
 * arrive as atomics, and gain changes are ramped to avoid steps. prepare must run first, because
 * it sizes the buffers and resets the state that process carries from block to block.
 */
#include "dsp/chain/AmpStage.h"

#include "capture/block/CapturedBlock.h"
#include "capture/rig/RigPlayer.h"
#include "dsp/effects/filters/Equaliser.h"
#include "dsp/math/OnePole.h"

#include <algorithm>
#include <cmath>

namespace meridian::dsp
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

// Zero is split off because its logarithm is minus infinity. A peak of 0.5 gives about -6 dB, and
// very quiet ones stop at -90.
float peakDb (const float* x, int n) noexcept
{
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
        peak = std::max (peak, std::abs (x[i]));
    return peak > 0.0f ? std::max (-90.0f, 20.0f * std::log10 (peak)) : -90.0f;
}

// Ends one step short of `to`, where the next block carries on: 0 to 1 over 4 samples gives 0,
// 0.25, 0.5, 0.75. n must be above zero, as the slope divides by it; both callers rule that out
// first.
void rampGain (float* const* channels, int width, int n, float from, float to) noexcept
{
    const float slope = (to - from) / static_cast<float> (n);
    for (int c = 0; c < width; ++c)
        for (int i = 0; i < n; ++i)
            channels[c][i] *= from + static_cast<float> (i) * slope;
}
} // namespace

void AmpStage::prepare (const StageSpec& spec, bool on)
{
    const double fs = spec.sampleRate > 0.0 ? spec.sampleRate : 48000.0;
    preparedBlock = std::max (1, spec.maxBlockSize);
    preparedChannels = std::clamp (spec.numChannels, 1, 2);
    fade.prepare (spec, on);
    for (auto& row : dry)
        row.assign (static_cast<std::size_t> (preparedBlock), 0.0f);
    captureInput.assign (static_cast<std::size_t> (preparedBlock), 0.0f);
    wire.prepare (std::clamp (std::max (captureLatency(), preparedBlock), 0, maxWireLength));

    inputGainApplied = inputGain.load();
    levelGlideLength = static_cast<int> (std::floor (0.02 * fs));
    const float trimDb = levelTrimDb.load();
    levelTarget = levelCurrent = trimDb > -100.0f ? std::pow (10.0f, trimDb / 20.0f) : 0.0f;
    levelRemaining = 0;
    levelStep = 0.0f;
    levelGainShown.store (levelCurrent);
    muteGain = muted.load() ? 0.0f : 1.0f;

    for (auto* ring : { &monitorIn, &monitorOut })
        for (auto& x : *ring)
            x.store (0.0f, relaxed);
    monitorIndex.store (0, relaxed);
    samplesPerBin = std::max (1, static_cast<int> (3.0 * fs / overviewBins));
    // Worked out for the bin rate, not the sample rate, because feedOverview applies it once per
    // finished bin.
    overviewDecay = static_cast<float> (dspmath::onePoleDecay (1.75, std::max (fs / samplesPerBin, 1.0)));
    for (auto* ring : { &overviewInMin, &overviewInMax, &overviewOutMin, &overviewOutMax })
        for (auto& x : *ring)
            x.store (0.0f, relaxed);
    binCount = binIndex = 0;
    inSquares = outSquares = 0.0;
    smoothedIn = smoothedOut = 0.0f;
    levelRatio = 1.0f;
    overviewBinCount.store (0);
    overviewBinFill.store (0);
    spectrumBefore.prepare ({ fs, preparedBlock, preparedChannels });
    spectrumAfter.prepare ({ fs, preparedBlock, preparedChannels });
    ampLevelDb.store (-90.0f);
}

// The rig is taken down first and put back last, so a new rig is never visible before its block.
// If process loads the old rig and then the new block, its comparison fails and it runs the old
// player alone; the old capture must therefore outlive that call.
void AmpStage::setBlock (core::CapturedBlock* captured) noexcept
{
    rig.store (nullptr, std::memory_order_release);
    block.store (captured, std::memory_order_release);
    rig.store (captured != nullptr ? &captured->player : nullptr, std::memory_order_release);
}

int AmpStage::captureLatency() const noexcept
{
    const auto* player = rig.load (std::memory_order_acquire);
    if (player == nullptr)
        return 0;
    return std::max (player->stageInSlot (0)->latencySamples(), player->stageInSlot (1)->latencySamples());
}

bool AmpStage::process (float* const* channels, int numChannels, int numSamples, bool on, bool silent,
                        Equaliser& equaliser, StageClock& clock) noexcept
{
    const auto start = StageClock::now();
    const FadeSpan span = fadeSpan (fade, on, numSamples);
    // dry and captureInput hold only the prepared sizes. A larger block still runs the captures
    // but skips the crossfade, monitor and overview.
    const bool covers = numSamples <= preparedBlock && numChannels <= preparedChannels;
    const bool moving = span.moving && covers;
    const int latency = std::clamp (captureLatency(), 0, maxWireLength);
    float* dryRows[2] { dry[0].data(), dry[1].data() };

    if (! on && ! span.moving)
    {
        // Off: only the capture latency is kept, so the chain's latency does not change.
        wire.process (channels, channels, numChannels, numSamples, latency);
        ampLevelDb.store (-90.0f, relaxed);
        clock.add (slotCaptures, start);
        return silent;
    }
    if (moving)
    {
        if (latency == 0)
            for (int c = 0; c < numChannels; ++c)
                std::copy (channels[c], channels[c] + numSamples, dryRows[c]);
        else
            wire.process (channels, dryRows, numChannels, numSamples, latency);
    }
    else
    {
        // Fully on, the wire is still handed the input, with no output to write, so that it has
        // recent samples when a fade or the off path needs them.
        wire.process (channels, nullptr, numChannels, numSamples, 0);
    }

    // Copied before the gains and captures overwrite the channels in place; a silent block is
    // stored as zeros whatever its buffer holds.
    if (numSamples > 0 && ! silent && covers)
        std::copy (channels[0], channels[0] + numSamples, captureInput.data());
    else if (numSamples > 0 && covers)
        std::fill_n (captureInput.data(), numSamples, 0.0f);

    applyGains (channels, numChannels, numSamples, silent);

    if (auto* player = rig.load (std::memory_order_acquire))
    {
        player->slotGainsOn.store (levelCompensation.load (relaxed), relaxed);
        auto* captured = block.load (std::memory_order_acquire);
        if (captured != nullptr && &captured->player == player)
            captured->process (channels, numChannels, numSamples);
        else
            player->process (channels, numChannels, numSamples);
        // Captures can sound on after silent input, so their output has to reach the equaliser.
        silent = false;
    }

    if (numSamples <= 0)
    {
        monitorSequence.fetch_add (2);
        clock.add (slotCaptures, start);
        return silent;
    }

    // Mute follows the captures, so they keep running underneath. A change ramps over one block;
    // later muted blocks are zeroed and marked silent, which skips the equaliser.
    const float muteTarget = muted.load (relaxed) ? 0.0f : 1.0f;
    if (muteTarget != muteGain)
    {
        rampGain (channels, numChannels, numSamples, muteGain, muteTarget);
        muteGain = muteTarget;
    }
    else if (muteTarget == 0.0f)
    {
        for (int c = 0; c < numChannels; ++c)
            std::fill_n (channels[c], numSamples, 0.0f);
        silent = true;
    }

    if (covers)
    {
        feedMonitor (numSamples, channels[0]);
        feedOverview (numSamples, channels[0]);
    }
    const auto eqStart = clock.add (slotCaptures, start);
    // The dry spectrum is the captures' input, as the monitor's other dry traces are.
    spectrumBefore.push (covers ? captureInput.data() : nullptr, numSamples, spectrumExponent.load (relaxed));
    if (! silent)
        equaliser.process (channels, numChannels, numSamples);
    clock.add (slotAmpEq, eqStart);

    if (moving)
        crossfade (channels, dryRows, numChannels, span, numSamples);
    ampLevelDb.store (peakDb (channels[0], numSamples), relaxed);
    spectrumAfter.push (channels[0], numSamples, spectrumExponent.load (relaxed));
    // A fade mixes in the dry signal, so the block is not reported as silent even when the amp
    // side is muted.
    return silent && ! moving;
}

void AmpStage::applyGains (float* const* channels, int width, int n, bool silent) noexcept
{
    const float target = inputGain.load (relaxed);
    if ((inputGainApplied != 1.0f || target != 1.0f) && ! silent && n > 0)
        rampGain (channels, width, n, inputGainApplied, target);
    inputGainApplied = target;

    const float trimDb = levelTrimDb.load (relaxed);
    const float wanted = std::isfinite (trimDb) && trimDb > -100.0f ? std::pow (10.0f, trimDb / 20.0f) : 0.0f;
    if (wanted != levelTarget)
    {
        levelTarget = wanted;
        if (levelGlideLength < 1)
        {
            levelCurrent = wanted;
            levelRemaining = 0;
        }
        else
        {
            // A change in mid-glide starts again from the current gain, so there is no jump. At 48
            // kHz, 0 dB to -6 dB takes the gain from 1 to 0.501 in 960 steps of about -0.00052,
            // across as many blocks as needed.
            levelRemaining = levelGlideLength;
            levelStep = (wanted - levelCurrent) / static_cast<float> (levelGlideLength);
        }
    }
    if (levelRemaining > 0)
    {
        for (int i = 0; i < n; ++i)
        {
            if (levelRemaining > 0)
            {
                --levelRemaining;
                // The last step lands on the target itself, which removes the rounding error of
                // the additions and lets a return to unity skip the multiply below.
                levelCurrent = levelRemaining == 0 ? levelTarget : levelCurrent + levelStep;
            }
            for (int c = 0; c < width; ++c)
                channels[c][i] *= levelCurrent;
        }
    }
    else if (levelCurrent != 1.0f)
    {
        for (int c = 0; c < width; ++c)
            for (int i = 0; i < n; ++i)
                channels[c][i] *= levelCurrent;
    }
    levelGainShown.store (levelCurrent, relaxed);
}

void AmpStage::feedOverview (int n, const float* output) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float x = captureInput[static_cast<std::size_t> (i)], y = output[i];
        // Starting from the first sample rather than zero keeps the true range of a bin that stays
        // on one side of zero. A bin may span several blocks.
        if (binCount == 0)
            inLo = inHi = x, outLo = outHi = y;
        inLo = std::min (inLo, x), inHi = std::max (inHi, x);
        outLo = std::min (outLo, y), outHi = std::max (outHi, y);
        inSquares += static_cast<double> (x) * x;
        outSquares += static_cast<double> (y) * y;
        if (++binCount < samplesPerBin)
            continue;

        const auto inLevel = static_cast<float> (std::sqrt (inSquares / binCount));
        const auto outLevel = static_cast<float> (std::sqrt (outSquares / binCount));
        const auto bin = static_cast<std::size_t> (binIndex);
        // With both sides below about -70 dB the bin is drawn flat. Both averages shrink by the
        // same factor and levelRatio is left alone, so the scaling holds through a pause.
        if (inLevel < 3.2e-4f && outLevel < 3.2e-4f)
        {
            inLo = inHi = outLo = outHi = 0.0f;
            smoothedIn *= overviewDecay;
            smoothedOut *= overviewDecay;
        }
        else
        {
            smoothedIn = overviewDecay * smoothedIn + (1.0f - overviewDecay) * inLevel;
            smoothedOut = overviewDecay * smoothedOut + (1.0f - overviewDecay) * outLevel;
            // Matches the output trace to the input's loudness: averages of 0.1 in and 0.4 out
            // give a factor of 0.25. When either average is tiny, the last ratio stays.
            if (smoothedIn > 1e-6f && smoothedOut > 1e-6f)
                levelRatio = std::clamp (smoothedIn / smoothedOut, 0.05f, 20.0f);
            outLo *= levelRatio;
            outHi *= levelRatio;
        }
        overviewInMin[bin].store (inLo, relaxed), overviewInMax[bin].store (inHi, relaxed);
        overviewOutMin[bin].store (outLo, relaxed), overviewOutMax[bin].store (outHi, relaxed);
        inSquares = outSquares = 0.0;
        binCount = 0;
        binIndex = (binIndex + 1) % overviewBins;
        // Counted after the bin's four stores, so a reader that sees the new count can also see
        // the finished bin.
        overviewBinCount.fetch_add (1);
    }
    overviewBinFill.store (binCount, relaxed);
}

void AmpStage::feedMonitor (int n, const float* output) noexcept
{
    // The count is odd while the rings are being written and even afterwards, so a reader can
    // notice a copy that overlapped a write.
    monitorSequence.fetch_add (1);
    int index = monitorIndex.load (relaxed);
    for (int i = 0; i < n; ++i)
    {
        monitorIn[static_cast<std::size_t> (index)].store (captureInput[static_cast<std::size_t> (i)], relaxed);
        monitorOut[static_cast<std::size_t> (index)].store (output[i], relaxed);
        index = (index + 1) % monitorRingSize;
    }
    monitorIndex.store (index, relaxed);
    monitorSequence.fetch_add (1);
}
} // namespace meridian::dsp
