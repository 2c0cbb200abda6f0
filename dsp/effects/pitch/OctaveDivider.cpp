/*
 * Follows the pitch of the averaged channels and adds voices one and two octaves below it, made by
 * flip-flops that toggle once per detected period. process feeds tick one mono sample at a time;
 * tick does the gating, period tracking and voice filtering and returns only the added signal,
 * which process sums into each channel. setSettings moves ramp targets that tick then advances.
 * prepare must have succeeded before process does anything. Every 64 samples process flushes tiny
 * states and, once both levels rest at zero, puts the divider to sleep.
 */
#include "dsp/effects/pitch/OctaveDivider.h"

#include "dsp/math/DspMath.h"

#include <algorithm>
#include <cmath>

namespace meridian::dsp
{
namespace
{
// Per-sample decay factor for a time constant in milliseconds: 1 ms at 48000 Hz gives exp(-1/48),
// about 0.979. The upper limit stays just below 1, since a factor of 1 would freeze the follower.
float followerCoefficient (float ms, double rate) noexcept
{
    auto c = static_cast<float> (std::exp (-1.0 / (ms * 0.001 * rate)));
    if (c < 1e-15f)
        c = 0.0f;
    if (c >= 1.0f)
        c = 0.99999994f;
    return c;
}

// Crossing thresholds as a fraction of the held peaks. Near 0.9 the smaller of the
// alternating peaks of a power chord (E2 + B2 repeats at E1) is skipped and the
// divider falls to two octaves down; at one half it follows the chord's lowest note
// through the whole decay.
constexpr float crossingFraction = 0.5f;

int roundHalfAway (double x) noexcept { return static_cast<int> (std::floor (x + 0.5)); }
} // namespace

OctaveSettings octaveSettingsFor (float amount, float toneHz, bool gateOn, float gateThresholdDb) noexcept
{
    const float a = std::isfinite (amount) ? std::clamp (amount, 0.0f, 1.0f) : 0.0f;
    OctaveSettings s;
    // Amount 1 gives 1.25, 0.5 gives about 0.469 and 0 gives exactly 0, the level at which the
    // divider can sleep.
    s.octaveLevel = 1.25f * (a * a + a) / 2.0f;
    s.doubleOctaveLevel = 0.0f;
    // Passed on unchecked; setSettings clamps it, or keeps the earlier target when it is not
    // finite.
    s.toneHz = toneHz;
    s.lowCutHz = 10.0f;
    s.floorDb = gateOn ? std::clamp (gateThresholdDb, -90.0f, -20.0f) : -50.0f;
    return s;
}

OctaveSettings octaveSettingsFromSnapshot (const ParameterSnapshot& s) noexcept
{
    // Switching the octave off becomes amount 0, so the voice ramps down rather than being cut.
    return octaveSettingsFor (s.octaveOn ? s.octave : 0.0f, s.octaveToneHz, s.gateOn, s.gateThresholdDb);
}

octaveDivider::octaveDivider() noexcept
{
    for (auto* r : { &octaveLevel, &doubleOctaveLevel, &inputFade, &toneLog2, &lowCutLog2 })
        r->setLength (1);
    setSettings ({ 1.25f, 0.0f, 120.0f, 25.0f, -50.0f });
}

void octaveDivider::updateFloor() noexcept
{
    // At -50 dB the gate opens at about 0.00316 and holds down to half that; the smallest crossing
    // threshold is one hundredth of it.
    floorLevel = std::pow (10.0f, floorDb / 20.0f);
    holdLevel = 0.5f * floorLevel;
    minimumThreshold = 0.01f * floorLevel;
}

bool octaveDivider::prepare (const StageSpec& spec) noexcept
{
    const double rate = spec.sampleRate;
    ready = false;
    // Written as a negated range so that a NaN rate is rejected too. ready is already false here,
    // so a failed call leaves process doing nothing.
    if (! (rate >= 8000.0 && rate <= 768000.0) || spec.maxBlockSize <= 0)
        return false;
    sampleRate = rate;
    maxChannels = std::clamp (spec.numChannels, 1, 2);
    for (auto* s : { &bandHighpass, &bandLowpass, &toneLowpass1, &toneLowpass2, &lowCutHighpass1, &lowCutHighpass2 })
        s->prepare (rate, 1);
    // This 20 to 400 Hz band drives the envelope and the crossing detector; it is not heard
    // itself.
    bandHighpass.setHighpass (20.0);
    bandLowpass.setLowpass (400.0);

    attackMs = 1.0f;
    releaseMs = 30.0f;
    attackCoef = followerCoefficient (attackMs, rate);
    releaseCoef = followerCoefficient (releaseMs, rate);
    envelope = 0.0f;
    updateFloor();

    const auto fs = static_cast<float> (rate);
    bandCoef = 1.0f - std::exp (-2.0f * static_cast<float> (M_PI) * 50.0f / fs);
    peakDecay = std::exp (-1.0f / (0.04f * fs));
    riseCoef = 1.0f - std::exp (-1.0f / (0.01f * fs));
    fallCoef = 1.0f - std::exp (-1.0f / (0.005f * fs));
    dcCoef = 1.0f - std::exp (-2.0f * static_cast<float> (M_PI) * 5.0f / fs);
    triggerDecay = std::exp (-1.0f / (0.05f * fs));

    // At 48000 Hz the shortest accepted period is 100 samples and the longest 2182, with a peak
    // window of 1091, an output ramp of 192 and a gate hold of 2400.
    minPeriod = std::max (1, static_cast<int> (std::floor (rate / 480.0)));
    maxPeriod = static_cast<int> (std::ceil (rate / 22.0));
    windowLength = std::max (1, (maxPeriod + 1) / 2);
    rampLength = std::max (1, roundHalfAway (0.004 * rate));
    holdLength = std::max (1, roundHalfAway (0.05 * rate));
    const int glide = std::max (1, roundHalfAway (0.02 * rate));
    for (auto* r : { &octaveLevel, &doubleOctaveLevel, &toneLog2, &lowCutLog2 })
    {
        r->setLength (glide);
        r->jump();
    }
    inputFade.setLength (std::max (1, roundHalfAway (0.01 * rate)));
    inputFade.start = inputFade.target = 0.0f;
    inputFade.jump();

    // Must follow the period limits above, because it loads its timers from maxPeriod.
    resetTracker();
    voicesCleared = true;
    gridPosition = 0;
    asleep = true;
    // Makes the next process call jump the level and frequency ramps, so settings given before the
    // first block apply without a glide.
    initialised = false;
    ready = true;
    return true;
}

void octaveDivider::reset() noexcept
{
    for (auto* s : { &bandHighpass, &bandLowpass, &toneLowpass1, &toneLowpass2, &lowCutHighpass1, &lowCutHighpass2 })
        s->clear();
    envelope = 0.0f;
    inputFade.start = inputFade.target = 0.0f;
    inputFade.jump();
    resetTracker();
    voicesCleared = true;
    gridPosition = 0;
    asleep = true;
    initialised = false;
}

void octaveDivider::resetTracker() noexcept
{
    smoothed = smoothedPrevious = 0.0f;
    positivePeak = negativePeak = periodPeak = 0.0f;
    latchedAmplitude = amplitude = 0.0f;
    // Both start low, so the first accepted crossing raises both voices together.
    flipFlop1 = flipFlop2 = -1.0f;
    dcTracker = triggerPeak = 0.0f;
    windowPeak = lastWindowPeak = 0.0f;
    windowCounter = 0;
    schmitt = 0;
    upFlag = downFlag = false;
    previousPeriod = lastPeriod = 0;
    periodEstimate = maxPeriod;
    timeout = maxPeriod;
    acceptWindow = maxPeriod + 2;
    // One past maxPeriod means that no period is being timed: the counter stops advancing and the
    // timeout cannot fire.
    sinceFlip = maxPeriod + 1;
    lockState = 0;
    negativeHalves = 0;
    negativeSeen = false;
    armed = false;
    gateOpen = false;
    gateHold = 0;
    outputRamp = 0;
}

void octaveDivider::setSettings (const OctaveSettings& s) noexcept
{
    auto retargetIfNew = [] (LinearRamp& r, float value) {
        // Repeating the same value every block leaves a ramp in progress undisturbed.
        if (value != r.target)
            r.retarget (value);
    };
    if (std::isfinite (s.octaveLevel))
        retargetIfNew (octaveLevel, std::clamp (s.octaveLevel, 0.0f, 2.0f));
    if (std::isfinite (s.doubleOctaveLevel))
        retargetIfNew (doubleOctaveLevel, std::clamp (s.doubleOctaveLevel, 0.0f, 2.0f));
    if (std::isfinite (s.toneHz))
        retargetIfNew (toneLog2, static_cast<float> (dspmath::log2 (std::clamp (s.toneHz, 30.0f, 2000.0f))));
    if (std::isfinite (s.lowCutHz))
        retargetIfNew (lowCutLog2, static_cast<float> (dspmath::log2 (std::clamp (s.lowCutHz, 10.0f, 80.0f))));
    if (std::isfinite (s.floorDb))
    {
        const float f = std::clamp (s.floorDb, -90.0f, -20.0f);
        // The floor has no ramp: all three thresholds derived from it change at once.
        if (f != floorDb)
        {
            floorDb = f;
            updateFloor();
        }
    }
}

void octaveDivider::updateVoiceFilters() noexcept
{
    const double ft = std::max (1.0, dspmath::exp2 (toneLog2.value()));
    const double fc = std::max (1.0, dspmath::exp2 (lowCutLog2.value()));
    // Each voice has its own lowpass and highpass, and both voices share the same two frequencies.
    toneLowpass1.setLowpass (ft);
    toneLowpass2.setLowpass (ft);
    lowCutHighpass1.setHighpass (fc);
    lowCutHighpass2.setHighpass (fc);
}

void octaveDivider::clearVoices() noexcept
{
    for (auto* s : { &toneLowpass1, &toneLowpass2, &lowCutHighpass1, &lowCutHighpass2 })
        s->clear();
    // Tells tick to seed the filters when a voice next starts.
    voicesCleared = true;
}

bool octaveDivider::isSilent() const noexcept
{
    // Exact comparisons work because flushAtGrid turns tiny values into true zeros. The ramps are
    // not tested, so process still has to advance them when it takes its shortcut.
    const bool trackerZero = smoothed == 0.0f && smoothedPrevious == 0.0f && positivePeak == 0.0f && negativePeak == 0.0f
                          && periodPeak == 0.0f && latchedAmplitude == 0.0f && amplitude == 0.0f && dcTracker == 0.0f
                          && triggerPeak == 0.0f && windowPeak == 0.0f && lastWindowPeak == 0.0f;
    return trackerZero && envelope == 0.0f && ! gateOpen && gateHold == 0 && outputRamp == 0 && voicesCleared
        && lockState == 0 && sinceFlip > maxPeriod
        && bandHighpass.isExactlyZero() && bandLowpass.isExactlyZero() && toneLowpass1.isExactlyZero()
        && toneLowpass2.isExactlyZero() && lowCutHighpass1.isExactlyZero() && lowCutHighpass2.isExactlyZero();
}

void octaveDivider::flushAtGrid() noexcept
{
    for (auto* s : { &bandHighpass, &bandLowpass, &toneLowpass1, &toneLowpass2, &lowCutHighpass1, &lowCutHighpass2 })
        s->sanitise();
    // In RMS mode the envelope holds squares, so its floor is 1e-15 squared.
    const float envelopeFloor = rmsMode ? 1e-30f : 1e-15f;
    if (! std::isfinite (envelope) || envelope < envelopeFloor)
        envelope = 0.0f;
    for (auto* v : { &smoothed, &smoothedPrevious, &positivePeak, &negativePeak, &periodPeak, &latchedAmplitude,
                     &amplitude, &dcTracker, &triggerPeak, &windowPeak, &lastWindowPeak })
        if (! std::isfinite (*v) || std::abs (*v) < 1e-15f)
            *v = 0.0f;
}

float octaveDivider::tick (float x) noexcept
{
    // Coefficients are redesigned per sample, but only while one of the frequencies is still
    // gliding.
    if (! toneLog2.finished() || ! lowCutLog2.finished())
    {
        toneLog2.advance();
        lowCutLog2.advance();
        updateVoiceFilters();
    }
    const float e = x * inputFade.advance();
    const auto h = static_cast<float> (bandLowpass.tick (bandHighpass.tick (e)));

    // Schmitt trigger on the raw input (DC removed).
    dcTracker += (e - dcTracker) * dcCoef;
    const float r = e - dcTracker;
    triggerPeak = std::abs (r) > triggerPeak ? std::abs (r) : triggerPeak * triggerDecay;
    // A quarter of the recent peak, but not below the gate's hold level, so the trigger adapts to
    // loudness and ignores low noise.
    const float trigger = std::max (0.25f * triggerPeak, holdLevel);
    // The state must swing to the other side before the same flag can be raised again. A flag then
    // stays up until the crossing logic below uses it or a timeout clears it.
    if (r > trigger && schmitt <= 0)
    {
        schmitt = 1;
        upFlag = true;
    }
    if (r < -trigger && schmitt >= 0)
    {
        schmitt = -1;
        downFlag = true;
    }

    // Envelope and gate.
    const float s = rmsMode ? h * h : std::abs (h);
    envelope = s + (envelope - s) * (s > envelope ? attackCoef : releaseCoef);
    const float level = rmsMode ? std::sqrt (envelope) : envelope;
    // Opening needs the full floor level, while staying open needs half of it. Below that the hold
    // counts down, and any return above half refills it, so the gate closes only after 50 ms spent
    // entirely below.
    if (level >= floorLevel)
    {
        gateOpen = true;
        gateHold = holdLength;
    }
    if (gateOpen && level >= holdLevel)
        gateHold = holdLength;
    else if (gateOpen && level < holdLevel && --gateHold <= 0)
    {
        gateHold = 0;
        gateOpen = false;
    }

    // Peaks.
    smoothedPrevious = smoothed;
    smoothed += (h - smoothed) * bandCoef;
    const float t = smoothed;
    positivePeak = t > positivePeak ? t : positivePeak * peakDecay;
    negativePeak = -t > negativePeak ? -t : negativePeak * peakDecay;
    periodPeak = std::max (periodPeak, std::abs (h));
    windowPeak = std::max (windowPeak, std::abs (h));
    // Looking at the current and the previous half-length window together covers at least the last
    // half of the longest period, so quiet does not flicker between the peaks of a low note.
    if (windowPeak > 0.0f || lastWindowPeak > 0.0f)
        if (++windowCounter >= windowLength)
        {
            windowCounter = 0;
            lastWindowPeak = windowPeak;
            windowPeak = 0.0f;
        }

    // Period bookkeeping.
    if (sinceFlip <= maxPeriod)
    {
        const int before = sinceFlip++;
        // The expected crossing is overdue, so the peak restarts and the next amplitude comes from
        // recent signal.
        if (sinceFlip == acceptWindow)
            periodPeak = std::abs (h);
        // No crossing arrived in time: lock, measured periods and trigger flags are dropped, and
        // tracking has to be confirmed again from the start.
        if (before == timeout)
        {
            lockState = 0;
            positivePeak = negativePeak = 0.0f;
            armed = false;
            periodPeak = std::abs (h);
            schmitt = 0;
            upFlag = downFlag = false;
            triggerPeak = 0.0f;
            previousPeriod = lastPeriod = 0;
            negativeHalves = 0;
        }
    }

    // The largest of an absolute minimum, a tenth of the envelope and half of the decaying
    // negative peak, so ripple around zero does not count as a swing.
    const float lower = std::max ({ minimumThreshold, 0.1f * level, crossingFraction * negativePeak });
    const bool quiet = std::max (windowPeak, lastWindowPeak) < floorLevel;

    bool accepted = false;
    float phi = 1.0f;
    if (armed)
    {
        // After an upward crossing the signal must fall below the negative threshold before
        // another can count.
        if (t < -lower)
            armed = false;
    }
    else
    {
        const float upper = std::max ({ minimumThreshold, 0.1f * level, crossingFraction * positivePeak });
        // Until the lock is reached, a crossing also needs a raw input trigger and a signal that
        // is not quiet; a locked tracker carries on without them through a decay.
        if (gateOpen && t > upper && (lockState > 1 || (! quiet && upFlag)))
        {
            armed = true;
            upFlag = false;
            // A crossing that comes too early still arms but toggles nothing, and the period timer
            // runs on. At 48000 Hz one after 80 samples is ignored.
            if (sinceFlip >= minPeriod)
            {
                accepted = true;
                // Share of this sample that lies after the crossing: from 0.1 to 0.3 with the
                // threshold at 0.15 gives 0.75.
                phi = t > smoothedPrevious ? std::clamp ((t - upper) / (t - smoothedPrevious), 0.0f, 1.0f) : 1.0f;
            }
        }
    }

    if (t < -lower && gateOpen && ! negativeSeen)
    {
        // The first two negative halves need a raw downward trigger; later ones are taken without
        // it. negativeSeen limits this to one per period.
        if (negativeHalves > 1)
        {
            negativeSeen = true;
            downFlag = false;
        }
        else if (! quiet && downFlag)
        {
            negativeSeen = true;
            downFlag = false;
            ++negativeHalves;
        }
    }

    float edge1 = flipFlop1, edge2 = flipFlop2;
    // Saved before the accepted branch overwrites them, since the amplitude step below needs the
    // old values.
    const int finishedPeriod = sinceFlip;
    const int windowBefore = acceptWindow;
    if (accepted)
    {
        // The first crossing only starts the timer; from the second on there is a measured period,
        // and the state is 2.
        if (lockState == 0)
            lockState = 1;
        else
        {
            lockState = 2;
            previousPeriod = lastPeriod;
            lastPeriod = finishedPeriod;
        }
        if (previousPeriod == 0 || lastPeriod == 0)
        {
            periodEstimate = std::max (previousPeriod, lastPeriod);
            timeout = maxPeriod;
            // The counter never gets as far as maxPeriod + 2, so this value means no acceptance
            // limit. It applies until two periods have been measured.
            acceptWindow = maxPeriod + 2;
        }
        else
        {
            periodEstimate = std::max (previousPeriod, lastPeriod);
            // True when the two periods differ by more than a quarter of the longer one. 400 and
            // 290 keep the widest limits, while 400 and 320 agree well enough for a timeout of 800
            // and a window of 501.
            if (periodEstimate < 4 * std::abs (previousPeriod - lastPeriod))
            {
                timeout = maxPeriod;
                acceptWindow = maxPeriod + 2;
            }
            else
            {
                timeout = std::min (maxPeriod, 2 * periodEstimate);
                acceptWindow = periodEstimate + periodEstimate / 4 + 1;
            }
        }
        sinceFlip = 0;
        negativeSeen = false;
        const float old1 = flipFlop1;
        flipFlop1 = -flipFlop1;
        // The second flip-flop toggles only when the first one rises, which halves the frequency
        // again: crossings at 80 Hz give 40 Hz and 20 Hz.
        const bool rose = old1 < 0.0f && flipFlop1 > 0.0f;
        if (rose)
            flipFlop2 = -flipFlop2;
        // Averages the old and new levels over the sample to soften the aliasing of the step. With
        // phi 0.75 and a rise from -1 to 1 the edge is 0.5.
        edge1 = (2.0f * phi - 1.0f) * flipFlop1;
        edge2 = rose ? (2.0f * phi - 1.0f) * flipFlop2 : flipFlop2;
        latchedAmplitude = periodPeak;
        periodPeak = 0.0f;
    }
    else
    {
        // A louder peak raises the amplitude at once instead of waiting for the next crossing.
        if (periodPeak > latchedAmplitude)
            latchedAmplitude = periodPeak;
        if (lockState == 0)
            latchedAmplitude = 0.0f;
    }

    const float target = latchedAmplitude;
    // While sound is coming out the amplitude glides, faster when falling to zero after a lost
    // lock. With the output silent, or at a crossing that came after its window, it jumps.
    if (outputRamp > 0 && (! accepted || finishedPeriod < windowBefore))
        amplitude += (target - amplitude) * ((lockState == 0 && target == 0.0f) ? fallCoef : riseCoef);
    else
        amplitude = target;

    const bool valid = gateOpen && lockState == 2 && negativeHalves > 1 && sinceFlip <= timeout && sinceFlip < acceptWindow;

    float voice1 = 0.0f, voice2 = 0.0f;
    // An invalid voice keeps running until its ramp has reached zero, so it fades out instead of
    // stopping dead.
    if (valid || outputRamp > 0)
    {
        if (voicesCleared)
        {
            for (auto* f : { &toneLowpass1, &lowCutHighpass1 })
            {
                f->ic1eq[0] = 0.0f;
                // Preloads the filters as though they had settled on the level opposite to the
                // present flip-flop, the one a voice that has just toggled was holding. Starting
                // from zeros would add a transient of its own.
                f->ic2eq[0] = -flipFlop1 * amplitude;
            }
            for (auto* f : { &toneLowpass2, &lowCutHighpass2 })
            {
                f->ic1eq[0] = 0.0f;
                f->ic2eq[0] = -flipFlop2 * amplitude;
            }
            voicesCleared = false;
        }
        voice1 = static_cast<float> (lowCutHighpass1.tick (toneLowpass1.tick (amplitude * edge1)));
        voice2 = static_cast<float> (lowCutHighpass2.tick (toneLowpass2.tick (amplitude * edge2)));
    }
    else if (! voicesCleared)
    {
        clearVoices();
    }

    // Moves one step per sample either way, so at 48000 Hz a fade takes 192 samples and step 48
    // gives a gain of 0.25.
    outputRamp = valid ? std::min (outputRamp + 1, rampLength) : std::max (outputRamp - 1, 0);
    const float g = outputRamp == rampLength ? 1.0f : static_cast<float> (outputRamp) / static_cast<float> (rampLength);
    // Advanced even when no voice sounds, so level changes finish on time and the sleep test can
    // succeed.
    const float level1 = octaveLevel.advance();
    const float level2 = doubleOctaveLevel.advance();
    return g * (level1 * voice1 + level2 * voice2);
}

void octaveDivider::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    if (! ready || numSamples <= 0 || numChannels > maxChannels || numChannels < 0)
        return;
    if (numChannels > 0 && channels == nullptr)
        return;

    if (! initialised)
    {
        for (auto* r : { &octaveLevel, &doubleOctaveLevel, &toneLog2, &lowCutLog2 })
            r->jump();
        updateVoiceFilters();
        initialised = true;
    }
    const auto levelsAtZero = [this] {
        return octaveLevel.finished() && octaveLevel.target == 0.0f && doubleOctaveLevel.finished()
            && doubleOctaveLevel.target == 0.0f;
    };
    if (asleep)
    {
        // Asleep with both levels at zero, the buffer is left untouched and no state moves.
        if (levelsAtZero())
            return;
        asleep = false;
        gridPosition = 0;
        toneLog2.jump();
        lowCutLog2.jump();
        updateVoiceFilters();
        // On waking, the detector input fades in from zero, so a signal already playing does not
        // hit the filters as a step.
        inputFade.start = 0.0f;
        inputFade.target = 1.0f;
        inputFade.counter = 0;
    }

    const float channelScale = numChannels > 0 ? 1.0f / static_cast<float> (numChannels) : 0.0f;
    int done = 0;
    while (done < numSamples)
    {
        // Stops at the next grid point: at position 40 with 100 samples left the run is 24. The
        // position persists between calls, so flushes do not depend on block size.
        const int run = std::min (numSamples - done, 64 - gridPosition);
        // With no channels and nothing left ringing, only the ramps need to move, and one filter
        // update at the end of the run is enough.
        if (numChannels == 0 && isSilent())
        {
            bool frequencyMoved = false;
            for (int i = 0; i < run; ++i)
            {
                octaveLevel.advance();
                doubleOctaveLevel.advance();
                inputFade.advance();
                if (! toneLog2.finished() || ! lowCutLog2.finished())
                {
                    toneLog2.advance();
                    lowCutLog2.advance();
                    frequencyMoved = true;
                }
            }
            if (frequencyMoved)
                updateVoiceFilters();
        }
        else
        {
            for (int i = done; i < done + run; ++i)
            {
                float sum = 0.0f;
                for (int c = 0; c < numChannels; ++c)
                {
                    const float x = channels[c][i];
                    // Limits what the detector sees; the channel's own sample is not altered by
                    // this.
                    sum += std::isfinite (x) ? std::clamp (x, -4.0f, 4.0f) : 0.0f;
                }
                const float y = tick (sum * channelScale);
                for (int c = 0; c < numChannels; ++c)
                    channels[c][i] += y;
            }
        }
        done += run;
        gridPosition = (gridPosition + run) & 63;
        if (gridPosition == 0)
        {
            flushAtGrid();
            // Tested only on the grid, so sleep can come up to 63 samples after the ramps end.
            // Returning with samples left loses nothing, since both levels are zero and the voices
            // would add nothing.
            if (levelsAtZero())
            {
                for (auto* s : { &bandHighpass, &bandLowpass, &toneLowpass1, &toneLowpass2, &lowCutHighpass1, &lowCutHighpass2 })
                    s->clear();
                envelope = 0.0f;
                resetTracker();
                voicesCleared = true;
                inputFade.start = inputFade.target = 0.0f;
                inputFade.jump();
                asleep = true;
                return;
            }
        }
    }
}
} // namespace meridian::dsp
