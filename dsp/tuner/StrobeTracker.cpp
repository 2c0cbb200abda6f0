/*
 * Mixes the input with oscillators tuned to the chosen note and measures how far the smoothed
 * phase turns, which gives the strobe's position and speed. On a tick, update picks the target
 * from the needle's pitch and copies the feed's new samples into block; analyseBlock runs the
 * oscillators over them and publish turns the gained drift into rates and levels. Inside
 * analyseBlock, levelStep judges groups of 16 samples and decides through gateOpen whether phase
 * may count. Samples that are not analysed go through skip, which keeps the oscillators and
 * sampleCounter in step with the feed.
 */
#include "dsp/tuner/StrobeTracker.h"

#include "dsp/math/DspMath.h"
#include "dsp/math/OnePole.h"
#include "dsp/tuner/TunerFeed.h"

#include <algorithm>
#include <cmath>

namespace meridian
{
namespace
{
constexpr double twoPi = dsp::dspmath::twoPi;
constexpr double hysteresisCents = 65.0;
constexpr double dropRatio = 0.004;       // 24 dB below the held peak
constexpr double audibleRatio = 0.063;    // within 24 dB of the loudest harmonic
constexpr double gateHysteresis = 0.794;  // about 1 dB
constexpr double driftSmoothing = 0.4;

double fraction (double x) noexcept { return x - std::floor (x); }

// Leaves the oscillator, drift and strobePhase alone, so the pattern stands where it was and
// carries on from there once the detector has settled again.
void clearHarmonicDetectors (StrobeHarmonic& h) noexcept
{
    h.relativeLevel = 0.0f;
    h.driftRate = 0.0;
    h.stageRe = {};
    h.stageIm = {};
    h.previousRe = h.previousIm = 0.0;
    h.magnitude = 0.0;
    h.settleCount = 0;
    h.valid = 0;
}

void setOscillator (StrobeHarmonic& h) noexcept
{
    h.oscillatorRe = std::cos (twoPi * h.phase);
    // The negative sign moves the target frequency down to 0 Hz, so a sharp input turns the phase
    // forwards and a flat one backwards.
    h.oscillatorIm = -std::sin (twoPi * h.phase);
}
} // namespace

StrobeTracker::StrobeTracker() : block (blockSize, 0.0f) {}

void StrobeTracker::prepare (double rate) noexcept
{
    sampleRate = rate;
    if (rate > 0.0)
    {
        // Applied once per 16 samples, so a held peak falls by 30 dB per second at any rate.
        // fastCoeff is likewise a 5 ms time constant in steps of 16 samples.
        peakDecay = std::pow (10.0, -24.0 / rate);
        fastCoeff = 1.0 - std::exp (-16.0 / (0.005 * rate));
        holdSamples = static_cast<std::int32_t> (std::round (0.1 * rate));
    }
    resetState();
    // The feed is not at hand here, so the next update resets again and moves readTotal up to the
    // feed's count.
    resetPending = 1;
}

void StrobeTracker::resetState() noexcept
{
    hasPitch = 0;
    targetNote = -1;
    targetReference = 0.0f;
    sampleCounter = 0;
    settleSamples = 0;
    quietPower = 0.0;
    gateOpen = quiet = 0;
    loudSamples = 0;
    targetHz = 0.0;
    peakMagnitude = fastPower = peakPower = groupEnergy = 0.0;
    for (auto& h : harmonics)
        h = StrobeHarmonic {};
}

void StrobeTracker::clearDetectors() noexcept
{
    peakMagnitude = 0.0;
    for (auto& h : harmonics)
        clearHarmonicDetectors (h);
}

void StrobeTracker::skip (std::uint32_t n) noexcept
{
    sampleCounter += n;
    for (auto& h : harmonics)
    {
        if (! h.enabled)
            continue;
        // Whole cycles drop out: 1000 samples of 440 Hz at 48 kHz are 9.167 cycles, so the phase
        // moves on by 0.167.
        const double y = static_cast<double> (n) * h.increment;
        h.phase = fraction (h.phase + (y - std::trunc (y)));
        setOscillator (h);
    }
    // The filter stages have missed n samples, so their old phase cannot be compared with what
    // follows and they must settle anew.
    clearDetectors();
    quietPower = 0.0;
    gateOpen = quiet = 0;
    loudSamples = 0;
    fastPower = peakPower = groupEnergy = 0.0;
}

void StrobeTracker::retarget (int note, float referenceHz) noexcept
{
    targetNote = note;
    targetReference = referenceHz;
    targetHz = std::pow (2.0, (note - 69) / 12.0) * referenceHz;

    // An eighth of the target, held within 2 to 12 Hz: 82.4 Hz gives 10.3 Hz, 110 Hz gives 12.
    const double bandwidthHz = 0.125 * targetHz < 2.0 ? 2.0 : std::min (12.0, 0.125 * targetHz);
    smoothing = dsp::dspmath::cornerCoefficient (bandwidthHz, sampleRate);
    // Twelve time constants of one stage: at 12 Hz and 48 kHz that is 7640 samples, about 160 ms.
    settleSamples = static_cast<std::int32_t> (std::ceil (12.0 / (twoPi * bandwidthHz) * sampleRate));

    for (std::size_t i = 0; i < harmonics.size(); ++i)
    {
        auto& h = harmonics[i];
        const double frequency = multipliers[i] * targetHz;
        // At 48 kHz a multiple at or above 21600 Hz is switched off, which leaves a margin below
        // half the rate.
        h.enabled = 0.45 * sampleRate > frequency ? 1 : 0;
        h.increment = h.enabled ? frequency / sampleRate : 0.0;
        h.stepRe = std::cos (twoPi * h.increment);
        h.stepIm = -std::sin (twoPi * h.increment);
        setOscillator (h);
    }
    clearDetectors();
}

void StrobeTracker::chooseTarget (float frequencyHz, float referenceHz) noexcept
{
    // Written as a negation so that NaN also counts as no pitch. targetNote is kept, but with
    // hasPitch at 0 the next pitch goes to its nearest note without hysteresis.
    if (! (frequencyHz > 0.0f))
    {
        hasPitch = 0;
        return;
    }
    const auto nearest = static_cast<int> (std::lround (12.0f * std::log2 (frequencyHz / referenceHz) + 69.0f));
    int candidate = nearest;
    if (targetNote >= 0 && hasPitch)
    {
        // Holding A4 at 440 Hz, an input of 455 Hz is 58 cents sharp: the nearest note is already
        // 70, but 69 is kept until the offset passes 65 cents.
        const double held = std::pow (2.0, (targetNote - 69) / 12.0) * referenceHz;
        if (std::fabs (1200.0 * std::log2 (frequencyHz / held)) <= hysteresisCents)
            candidate = targetNote;
    }
    hasPitch = 1;
    // Retargeting clears the detectors and costs a settling time, so it waits for a new note or a
    // changed reference.
    if (candidate != targetNote || ! (std::fabs (referenceHz - targetReference) < 0.001f))
        retarget (candidate, referenceHz);
}

void StrobeTracker::levelStep (double groupPower) noexcept
{
    peakMagnitude *= peakDecay;
    fastPower += (groupPower - fastPower) * fastCoeff;
    // peakDecay is a factor for amplitudes, so a power takes it twice.
    peakPower = std::max (fastPower, peakDecay * peakDecay * peakPower);

    // A sudden drop: the note was damped; show nothing until it is back.
    if (fastPower < dropRatio * peakPower)
    {
        clearDetectors();
        // Otherwise the next group would be measured against the old peak and clear the detectors
        // again.
        peakPower = fastPower;
        if (! quiet)
        {
            quiet = 1;
            quietPower = fastPower;
            loudSamples = 0;
        }
    }
    if (quiet)
    {
        // quietPower follows the decay down, but only once the power has halved, so small ripples
        // do not restart the count of loud samples.
        if (fastPower < 0.5 * quietPower)
        {
            quietPower = fastPower;
            loudSamples = 0;
        }
        else
            loudSamples = fastPower >= gateThreshold ? loudSamples + 16 : 0;

        // Quiet ends when the power rises 6 dB above its low point, a new attack, or when it has
        // stayed at or above the gate for 100 ms.
        if (fastPower > 4.0 * quietPower || loudSamples >= static_cast<std::uint32_t> (std::max (0, holdSamples)))
            quiet = 0;
        else
        {
            gateOpen = 0;
            return;
        }
    }
    // On the smoothed power: a 16-sample group of a low note falls under any gate at each zero crossing.
    gateOpen = gateOpen ? (fastPower >= gateThreshold * gateHysteresis) : (fastPower >= gateThreshold);
}

void StrobeTracker::analyseBlock (int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const double x = block[static_cast<std::size_t> (i)];
        // The count runs on across ticks, so a group may straddle two blocks; groupEnergy carries
        // its partial sum over.
        const std::uint32_t c = sampleCounter + 1u + static_cast<std::uint32_t> (i);
        groupEnergy += x * x;
        const bool isEvaluation = (c & 15u) == 0;
        if (isEvaluation)
        {
            // Runs before the harmonics are evaluated, so they see the gate for this very group.
            levelStep (groupEnergy / 16.0);
            groupEnergy = 0.0;
        }

        for (std::size_t k = 0; k < harmonics.size(); ++k)
        {
            auto& h = harmonics[k];
            if (! h.enabled)
                continue;

            double inRe = x * h.oscillatorRe;
            double inIm = x * h.oscillatorIm;
            for (std::size_t s = 0; s < 4; ++s)
            {
                h.stageRe[s] += (inRe - h.stageRe[s]) * smoothing;
                h.stageIm[s] += (inIm - h.stageIm[s]) * smoothing;
                inRe = h.stageRe[s];
                inIm = h.stageIm[s];
            }

            h.phase += h.increment;
            // One subtraction is enough, as an enabled increment is below 0.45.
            if (h.phase >= 1.0)
                h.phase -= 1.0;
            // Between these points the oscillator is turned by repeated multiplication, whose
            // rounding errors build up; every 256 samples it is set afresh from the phase.
            if ((c & 255u) == 0)
                setOscillator (h);
            else
            {
                const double re = h.oscillatorRe * h.stepRe - h.oscillatorIm * h.stepIm;
                h.oscillatorIm = h.oscillatorRe * h.stepIm + h.oscillatorIm * h.stepRe;
                h.oscillatorRe = re;
            }

            if (! isEvaluation)
                continue;
            const double outRe = h.stageRe[3], outIm = h.stageIm[3];
            const double magnitude = std::hypot (outRe, outIm);
            peakMagnitude = std::max (peakMagnitude, magnitude);
            if (gateOpen && magnitude >= audibleRatio * peakMagnitude)
            {
                const auto old = h.settleCount;
                // The count stops at settleSamples, and a gate closing or a harmonic falling too
                // low sends it back to 0.
                h.settleCount = std::min (old + 16, settleSamples);
                if (old < settleSamples)
                    h.valid = 0;
                else
                {
                    // The first settled evaluation only sets valid; turns count from the next one
                    // on.
                    if (h.valid)
                    {
                        // Phase turned since the last evaluation: arg (s3 * conj (previous)).
                        const double turnRe = outRe * h.previousRe + outIm * h.previousIm;
                        const double turnIm = outIm * h.previousRe - outRe * h.previousIm;
                        // Dividing by the multiplier gives cycles of the fundamental, so the three
                        // harmonics agree on the drift. At 48 kHz evaluations are 1/3000 s apart,
                        // so a turn is unambiguous up to 1500 Hz off the oscillator.
                        const double d = std::atan2 (turnIm, turnRe) / twoPi / multipliers[k];
                        h.drift += d;
                        // One cent at 110 Hz is 0.0636 cycles per second; times 440 / 110 it
                        // becomes 0.254, the same as one cent at 440 Hz.
                        h.strobePhase = fraction (h.strobePhase + d * 440.0 / targetHz);
                    }
                    h.valid = 1;
                }
            }
            else
            {
                h.settleCount = 0;
                h.valid = 0;
            }
            h.previousRe = outRe;
            h.previousIm = outIm;
            h.magnitude = magnitude;
        }
    }
    sampleCounter += static_cast<std::uint32_t> (count);
}

void StrobeTracker::publish (int count, const std::array<double, 3>& driftBefore) noexcept
{
    double strongest = 0.0;
    for (const auto& h : harmonics)
        if (h.enabled && h.valid)
            strongest = std::max (strongest, h.magnitude);
    const double seconds = count / sampleRate;

    for (std::size_t k = 0; k < harmonics.size(); ++k)
    {
        auto& h = harmonics[k];
        if (h.enabled && h.valid && strongest > 0.0)
        {
            h.relativeLevel = static_cast<float> (h.magnitude / strongest);
            // A tick without new samples keeps the previous driftRate and avoids dividing by zero.
            if (seconds > 0.0)
            {
                const double rate = (h.drift - driftBefore[k]) * 440.0 / targetHz / seconds;
                h.driftRate += driftSmoothing * (rate - h.driftRate);
            }
        }
        else
        {
            h.relativeLevel = 0.0f;
            h.driftRate = 0.0;
        }
        // In silence the stages decay towards zero without reaching it; clearing tiny values keeps
        // them out of the slow denormal range.
        for (std::size_t s = 0; s < 4; ++s)
        {
            if (std::fabs (h.stageRe[s]) < 1.0e-30)
                h.stageRe[s] = 0.0;
            if (std::fabs (h.stageIm[s]) < 1.0e-30)
                h.stageIm[s] = 0.0;
        }
    }
}

void StrobeTracker::update (const TunerFeed& feed, float needleFrequencyHz, float needleReferenceHz, int floorDb) noexcept
{
    gateThreshold = std::pow (10.0, floorDb / 10.0);
    active = 1;
    if (sampleRate <= 0.0)
        return;
    if (resetPending)
    {
        resetState();
        // Samples written before the reset are passed over instead of being analysed as new.
        readTotal = feed.totalWritten();
        resetPending = 0;
    }

    // Comes before any samples are consumed, so skip and analyseBlock both run with the new
    // target's increments.
    chooseTarget (needleFrequencyHz, needleReferenceHz);

    // New samples since the last tick; at most blockSize, and none the writer may have reached.
    const std::uint32_t total = feed.totalWritten();
    const std::uint32_t pendingCount = total - readTotal;
    // The unsigned difference survives a wrap of the totals. With 30000 pending, the oldest 5424
    // are skipped and 24576 copied.
    std::uint32_t skipped = pendingCount >= blockSize ? pendingCount - blockSize : 0;
    int count = static_cast<int> (pendingCount - skipped);
    for (int i = 0; i < count; ++i)
        block[static_cast<std::size_t> (i)] = feed.sampleAt (readTotal + skipped + static_cast<std::uint32_t> (i));
    // Checked after the copy: a positive result is how many of the oldest copied samples the
    // writer may have replaced meanwhile. The signed type lets the usual case come out negative.
    const auto over = static_cast<std::int32_t> (feed.pendingTotal() - readTotal - skipped - TunerFeed::ringSize);
    if (over > 0)
    {
        const int dropped = std::min (static_cast<int> (over), count);
        // Moves the intact samples to the front; copying forwards is valid here because the
        // destination starts before the source. The dropped ones count as skipped, so skipped +
        // count still equals pendingCount.
        std::copy (block.begin() + dropped, block.begin() + count, block.begin());
        skipped += static_cast<std::uint32_t> (dropped);
        count -= dropped;
    }
    readTotal = total;

    if (targetNote < 0 || ! hasPitch)
    {
        skip (skipped + static_cast<std::uint32_t> (count));
        return;
    }
    // The skipped samples are the oldest, so the oscillators must advance past them before the
    // block is analysed.
    if (skipped > 0)
        skip (skipped);
    std::array<double, 3> driftBefore {};
    // drift keeps accumulating across ticks, so publish needs its value from before the block to
    // get this tick's gain.
    for (std::size_t k = 0; k < harmonics.size(); ++k)
        driftBefore[k] = harmonics[k].drift;
    analyseBlock (count);
    publish (count, driftBefore);
}
} // namespace meridian
