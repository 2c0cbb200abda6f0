/*
 * Plays the signal through the cabinet convolver and covers its switching, gaps and faults.
 * process first saves copies of the input, since the convolver works in place, then convolves,
 * fades against one copy, mixes in the other, mutes and meters. Once the stage is off and the fade
 * has ended, flushConvolver feeds silence to the convolver instead, until its tail is gone and the
 * stage is idle. prepare must come first, as it sizes the buffers against which process checks
 * each block.
 */
#include "dsp/chain/CabinetRunner.h"

#include "cabinets/CabIrSlot.h"
#include "dsp/convolution/FlushConvolver.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace meridian::dsp
{
namespace
{
// The longest response the cabinet convolver takes, in seconds.
constexpr double longestResponseSeconds = IrStage::cabinetIrSeconds;
} // namespace

void CabinetRunner::prepare (const StageSpec& spec, bool on)
{
    rate = spec.sampleRate > 0.0 ? spec.sampleRate : 48000.0;
    // At least 1, because flushConvolver walks a block in pieces of this size and would never
    // finish with 0.
    preparedBlock = std::max (1, spec.maxBlockSize);
    preparedChannels = std::clamp (spec.numChannels, 1, 2);
    fade.prepare (spec, on);
    for (auto& row : dry)
        row.assign (static_cast<std::size_t> (preparedBlock), 0.0f);
    spare.assign (static_cast<std::size_t> (preparedBlock), 0.0f);
    flushLeft.assign (static_cast<std::size_t> (preparedBlock), 0.0f);
    flushRight.assign (static_cast<std::size_t> (preparedBlock), 0.0f);
    idle = true;
    samplesToFlush = 0;
    countdown = 0;
    muteGain = 1.0f;
    for (auto& row : mixInput)
        row.assign (static_cast<std::size_t> (preparedBlock), 0.0f);
    dryAmount = 0.0f;
    // The step per sample: 1/960 at 48,000 Hz, so a full change from 0 to 1 takes 960 samples.
    dryGlide = static_cast<float> (1000.0 / (20.0 * std::max (rate, 8000.0)));
    display.prepare ({ rate, preparedBlock, preparedChannels });
    cabLevelDb.store (-90.0f);
}

bool CabinetRunner::process (float* const* channels, int numChannels, int numSamples, CabIrSlot& slot, bool on,
                             bool missing, float cabMixPercent) noexcept
{
    const FadeSpan span = fadeSpan (fade, on, numSamples);
    const bool active = on || span.moving;
    // The copies hold one prepared block; a larger block skips the convolver, the fade and the
    // mix.
    const bool covers = numSamples <= preparedBlock && numChannels <= preparedChannels;
    const bool moving = span.moving && covers;
    float* dryRows[2] { dry[0].data(), dry[1].data() };
    bool silent = false;

    if (moving)
        for (int c = 0; c < numChannels; ++c)
            std::copy (channels[c], channels[c] + numSamples, dryRows[c]);
    const bool mixes = cabMixPercent >= 0.0f && covers;
    const float dryTarget = mixes ? std::clamp ((100.0f - cabMixPercent) * 0.01f, 0.0f, 1.0f) : 0.0f;
    // A mix of 70 gives a target of 0.3. At target 0 the mix goes on until the dry share has
    // glided out; while the stage is off the share jumps to its target, so no glide is left over
    // for switching on.
    const bool mixesNow = mixes && active && (dryTarget > 0.0f || dryAmount > 0.0f);
    if (mixesNow)
        for (int c = 0; c < numChannels; ++c)
            std::copy (channels[c], channels[c] + numSamples, mixInput[static_cast<std::size_t> (c)].data());
    else if (mixes && ! active)
        dryAmount = dryTarget;
    if (active && numChannels > 0)
        display.push (channels[0], numSamples, 11);

    if (active && covers)
        runConvolver (slot, channels, numChannels, numSamples);
    // Fading before the mix lets a switch-off end on the plain input, since mixing the input with
    // itself changes nothing.
    if (moving)
        crossfade (channels, dryRows, numChannels, span, numSamples);
    if (mixesNow)
        mixDry (channels, numChannels, numSamples, dryTarget);
    if (! active)
        flushConvolver (slot, numSamples);

    // The ramp spans one block, after which muteGain is exactly 0 or 1. In a mute over 64 samples
    // the last one is scaled by 1/64, and zeros and the silent result start with the next block.
    // When off, the target is 1, so the input passes even while the response is missing.
    const float muteTarget = active && missing ? 0.0f : 1.0f;
    if (muteTarget != muteGain && numSamples > 0)
    {
        const float slope = (muteTarget - muteGain) / static_cast<float> (numSamples);
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                channels[c][i] *= muteGain + static_cast<float> (i) * slope;
        muteGain = muteTarget;
    }
    else if (muteGain < 0.5f)
    {
        for (int c = 0; c < numChannels; ++c)
            std::fill_n (channels[c], numSamples, 0.0f);
        silent = true;
    }

    float peak = 0.0f;
    for (int i = 0; numChannels > 0 && i < numSamples; ++i)
        peak = std::max (peak, std::abs (channels[0][i]));
    cabLevelDb.store (peak > 0.0f ? std::max (-90.0f, 20.0f * std::log10 (peak)) : -90.0f, std::memory_order_relaxed);
    return silent;
}

void CabinetRunner::mixDry (float* const* channels, int numChannels, int n, float target) noexcept
{
    if (dryAmount == target)
    {
        if (target >= 1.0f)
            for (int c = 0; c < numChannels; ++c)
                std::copy_n (mixInput[static_cast<std::size_t> (c)].data(), n, channels[c]);
        else if (target > 0.0f)
            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < n; ++i)
                    channels[c][i] = channels[c][i] * (1.0f - target) + mixInput[static_cast<std::size_t> (c)][static_cast<std::size_t> (i)] * target;
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        // One step per sample frame keeps the channels together; from 0 to 0.3 at 48,000 Hz takes
        // about 288 samples.
        dryAmount = dryAmount < target ? std::min (target, dryAmount + dryGlide) : std::max (target, dryAmount - dryGlide);
        for (int c = 0; c < numChannels; ++c)
            channels[c][i] = channels[c][i] * (1.0f - dryAmount) + mixInput[static_cast<std::size_t> (c)][static_cast<std::size_t> (i)] * dryAmount;
    }
}

void CabinetRunner::runConvolver (CabIrSlot& slot, float* const* channels, int width, int n) noexcept
{
    auto& stage = slot.convolver;
    auto& convolver = stage.convolver();
    const int c = std::min (width, stage.channels());
    if (c <= 0 || n <= 0)
        return;

    // After a non-finite output the convolver is fed silence and the stage stays mute for the
    // countdown, so that bad values can leave its history.
    if (countdown > 0)
    {
        flushConvolver (slot, n);
        countdown -= n;
        for (int k = 0; k < c; ++k)
            std::fill_n (channels[k], n, 0.0f);
        return;
    }

    // A NaN or infinity would linger in the convolver's history and spoil later blocks, so it
    // becomes 0 on the way in.
    for (int k = 0; k < c; ++k)
        for (int i = 0; i < n; ++i)
            if (! std::isfinite (channels[k][i]))
                channels[k][i] = 0.0f;
    idle = false;

    // The convolver is handed two paths even for one channel; spare is cleared each time so that
    // nothing from the last block gets in.
    float* paths[2] { channels[0], c > 1 ? channels[1] : spare.data() };
    if (c < 2)
        std::fill_n (spare.data(), n, 0.0f);
    if (! stage.ready() || ! convolver.ready() || convolver.channels() != stage.channels())
    {
        for (int k = 0; k < c; ++k)
            std::fill_n (channels[k], n, 0.0f);
        return;
    }
    convolver.processBlock (paths, n);

    for (int k = 0; k < c; ++k)
        for (int i = 0; i < n; ++i)
            if (! std::isfinite (channels[k][i]))
            {
                countdown = static_cast<int> (std::ceil (longestResponseSeconds * rate)) + static_cast<int> (spare.size()) + 1;
                for (int j = 0; j < c; ++j)
                    std::fill_n (channels[j], n, 0.0f);
                return;
            }
}

void CabinetRunner::flushConvolver (CabIrSlot& slot, int n) noexcept
{
    if (n <= 0)
        return;
    // Reading also clears the flag, so one arrival counts once; an idle stage flushes again only
    // for a new response.
    const bool arrived = slot.newResponse.exchange (false);
    // The tail of any response the convolver holds is at most its coverage.
    const int fullFlush = static_cast<int> (std::ceil (longestResponseSeconds * rate)) + 4097;
    if (idle)
    {
        if (! arrived)
            return;
        idle = false;
        samplesToFlush = fullFlush;
    }
    else if (samplesToFlush <= 0)
    {
        // Not idle with nothing left to flush means the convolver has played since the last flush
        // ended, so a full one starts.
        samplesToFlush = fullFlush;
    }
    else if (arrived)
    {
        samplesToFlush = std::max (samplesToFlush, fullFlush);
    }

    // The flush buffers hold one prepared block: with 512 prepared, 1200 samples go in pieces of
    // 512, 512 and 176.
    const int chunk = std::min (n, preparedBlock);
    for (int done = 0; done < n; done += chunk)
    {
        const int k = std::min (chunk, n - done);
        dsp::flushConvolver (slot.convolver, true, slot.convolver.channels(), flushLeft, flushRight, k);
    }
    if (n >= samplesToFlush)
    {
        samplesToFlush = 0;
        idle = true;
    }
    else
    {
        samplesToFlush -= n;
    }
}
} // namespace meridian::dsp
