/*
 * Compresses the first channel in place. An active block is copied and high-passed for the
 * detectors; each sample then passes a core gain stage and, for some characters, a second stage
 * crossfaded over it, before make-up, wet ramp, start fade and amount blend it with the dry
 * signal. `process` calls `controlUpdate` about once a millisecond to refresh the coefficients
 * both stages share. `prepare` must succeed first, as it sets the rate and sizes the buffers;
 * `setAmountState` belongs after a reset, which would undo it.
 */
#include "dsp/effects/dynamics/Compressor.h"

#include <algorithm>
#include <cmath>

namespace meridian::dsp
{
namespace
{
// Both tables are in milliseconds with one row per character; the release columns are the short
// and long ends that `controlUpdate` interpolates between.
constexpr double attackTable[5][3] { { 30, 15, 5 }, { 30, 15, 5 }, { 20, 10, 5 }, { 3, 1, 0.3 }, { 12, 6, 3 } };
constexpr double releaseTable[5][2] { { 80, 400 }, { 80, 400 }, { 400, 2000 }, { 50, 500 }, { 250, 900 } };

// Fraction of the remaining distance covered per sample: 0.01 s at 48 kHz gives about 0.0021.
// `rmsCoef`, `coreAttack` and `coreRelease` hold the complement, the fraction kept.
double onePole (double seconds, double fs) noexcept { return 1.0 - std::exp (-1.0 / (seconds * fs)); }

// Quadratic knee 8 dB wide that meets both straight parts in value and slope: 0 over gives 1, and
// 4 over gives 64 / 16 = 4.
double softKnee (double over) noexcept
{
    if (over <= -4.0)
        return 0.0;
    if (over >= 4.0)
        return over;
    return (over + 4.0) * (over + 4.0) / 16.0;
}

double finiteOr (double x, double fallback) noexcept { return std::isfinite (x) ? x : fallback; }
} // namespace

// `ready` goes false first and true last, so after a refused rate or block size `process` leaves
// the audio alone. A zero, negative or NaN rate becomes 48 kHz instead of failing.
bool compressor::prepare (const StageSpec& spec)
{
    const double rate = spec.sampleRate;
    const int block = spec.maxBlockSize;
    ready = false;
    fs = rate > 0.0 ? rate : 48000.0;
    maxBlock = block;
    if (! (fs <= 3000000.0) || block < 1)
        return false;

    controlBlock = std::max (static_cast<int> (std::lround (0.001 * fs)), 1);
    // These steps cross the full 48 dB and 8.5 ratio ranges in 20 ms: at 48 kHz a control block is
    // 48 samples, so the threshold moves 2.4 dB per update.
    thresholdGlide = 48.0 * controlBlock / (0.02 * fs);
    ratioGlide = 8.5 * controlBlock / (0.02 * fs);
    amountStep = 1.0 / (0.02 * fs);

    const double f = std::min (30.0, 0.45 * fs);
    const double w = 2.0 * M_PI * f / fs;
    const double alpha = std::sin (w) / std::sqrt (2.0);
    const double a0 = 1.0 + alpha;
    hpB0 = (1.0 + std::cos (w)) / 2.0 / a0;
    hpB1 = -(1.0 + std::cos (w)) / a0;
    hpB2 = hpB0;
    hpA1 = -2.0 * std::cos (w) / a0;
    hpA2 = (1.0 - alpha) / a0;

    autoCoef = onePole (0.5, fs);
    makeupAverageCoef = onePole (0.4, fs);
    powerCoef = onePole (0.01, fs);
    harmonicCoef = onePole (0.1, fs);
    slowRiseCoef = onePole (0.8, fs);
    peakDecay = std::exp (-1.0 / (0.15 * fs));
    rmsCoef = std::exp (-1.0 / (0.01 * fs));
    presence = std::pow (10.0, -50.0 / 20.0);
    crossfadeStep = 1.0 / (0.015 * fs);

    // Windowed-sinc half-band low-pass. The even-indexed taps are scaled to sum to 0.5, which with
    // the centre's 0.5 gives unity gain at DC.
    double evenSum = 0.0;
    for (int i = 0; i < 31; ++i)
    {
        const int k = i - 15;
        if (k == 0 || (i % 2) != 0)
            continue;
        const double window = 0.42 - 0.5 * std::cos (2.0 * M_PI * i / 30.0) + 0.08 * std::cos (4.0 * M_PI * i / 30.0);
        const double x = k * M_PI / 2.0;
        halfBand[static_cast<size_t> (i)] = window * std::sin (x) / x * 0.5;
        evenSum += halfBand[static_cast<size_t> (i)];
    }
    for (int i = 0; i < 31; i += 2)
        halfBand[static_cast<size_t> (i)] *= 0.5 / evenSum;
    // This loop also clears index 15, so the centre tap has to be set after it.
    for (int i = 1; i < 31; i += 2)
        halfBand[static_cast<size_t> (i)] = 0.0;
    halfBand[15] = 0.5;

    for (auto* b : { &dry, &sidechain, &coreOut, &secondOut, &coreReduction, &secondReduction })
        b->assign (static_cast<size_t> (block), 0.0f);
    reset();
    ready = true;
    return true;
}

void compressor::reset() noexcept
{
    clearState();
    startDelay = 0.075 * fs;
}

// Keeps targets and coefficients. Clearing `blockCounter` and `glidesStarted` makes the next
// processed sample run `controlUpdate` and jump to the targets instead of gliding.
void compressor::clearState() noexcept
{
    hpS1 = hpS2 = 0.0;
    coreAverage = coreSmoothed = 0.0;
    secondStageRunning = false;
    u = slowMemory = power = harmonicEnvelope = darkLow = 0.0;
    upHistory.fill (0.0);
    downHistory.fill (0.0);
    upIndex = downIndex = 0;
    crossfade = 0.0;
    makeup = autoAverage = makeupAverage = dryPeak = 0.0;
    samplesSinceStart = 0.0;
    blockCounter = 0;
    amountNow = 0.0;
    glidesStarted = false;
    startSkipped = false;
    engaged = false;
    reductionDb = 0.0f;
    for (auto* b : { &dry, &sidechain, &coreOut, &secondOut, &coreReduction, &secondReduction })
        std::fill (b->begin(), b->end(), 0.0f);
}

// Starts at an amount with no fade-in: the elapsed count is set to the fade's full length with no
// delay, and `startSkipped` stops `controlUpdate` from restoring the delay. Needs the rate from
// `prepare`.
void compressor::setAmountState (float amount) noexcept
{
    amountNow = amountTarget = std::clamp (finiteOr (amount, 0.0), 0.0, 1.0);
    if (amountNow > 0.0)
    {
        startDelay = 0.0;
        startSkipped = true;
        samplesSinceStart = 0.015 * fs;
        makeup = makeupAverage;
    }
}

void compressor::controlUpdate (int attackIndex, int releaseIndex, int character) noexcept
{
    if (! glidesStarted)
    {
        threshold = thresholdTarget;
        ratio = ratioTarget;
        glidesStarted = true;
    }
    else
    {
        auto glide = [] (double value, double target, double step) {
            return std::abs (target - value) <= step ? target : value + (target > value ? step : -step);
        };
        threshold = glide (threshold, thresholdTarget, thresholdGlide);
        ratio = glide (ratio, ratioTarget, ratioGlide);
    }

    const int c = std::clamp (character, 0, 4);
    currentCharacter = c;
    const double attack = attackTable[c][std::clamp (attackIndex, 0, 2)];
    double t = 0.0;
    // Index 0 derives the release from the average reduction: 3 dB gives t = 0.5, which in the
    // first row is 80 + 0.5 * 320 = 240 ms.
    switch (std::clamp (releaseIndex, 0, 2))
    {
        case 1: t = 0.0; break;
        case 2: t = 1.0; break;
        default: t = std::clamp (autoAverage / 6.0, 0.0, 1.0); break;
    }
    const double release = releaseTable[c][0] + t * (releaseTable[c][1] - releaseTable[c][0]);

    secondStageTarget = c >= opto;
    // Skipped when the second stage is off, so a stage that is fading out keeps its last
    // coefficients.
    if (secondStageTarget)
    {
        stageAttack = onePole (attack * 0.001, fs);
        stageRelease = onePole ((c == opto ? 60.0 : release) * 0.001, fs);
        useSlowRelease = c == opto;
        stageSlow = useSlowRelease ? onePole (release * 0.001, fs) : 0.0;
        harmonics = c == fet ? 0.16 : c == squash ? 0.08 : 0.0;
        darkening = c == squash;
        darkCoef = 1.0 - std::exp (-2.0 * M_PI * 3000.0 / fs);
        feedback = c == opto || c == squash;
    }
    makeupAttack = onePole (attack * 0.001, fs);
    makeupRelease = onePole (release * 0.001, fs);
    if (! startSkipped)
        startDelay = (3.0 * attack + 30.0) * 0.001 * fs;
    rmsDetector = c == smooth || c == opto;
    coreAttack = std::exp (-1.0 / (attack * 0.001 * fs));
    coreRelease = std::exp (-1.0 / (release * 0.001 * fs));
}

// Returns only the added harmonics, which the caller sums with y. The cubic runs at twice the rate
// so that most of what it creates above the original Nyquist frequency is filtered out before it
// can fold back.
double compressor::halfBandShape (double y, double a) noexcept
{
    // Up by 2: the even taps make one phase, the centre tap (a 7-sample delay) the other.
    upIndex = (upIndex + 15) % 16;
    upHistory[static_cast<size_t> (upIndex)] = y;
    double even = 0.0;
    for (int k = 0; k < 16; ++k)
        even += halfBand[static_cast<size_t> (2 * k)] * upHistory[static_cast<size_t> ((upIndex + k) % 16)];
    const double phases[2] { 2.0 * even, upHistory[static_cast<size_t> ((upIndex + 7) % 16)] };

    double decimated = 0.0;
    for (double s : phases)
    {
        const double m = std::abs (s);
        harmonicEnvelope = m > harmonicEnvelope ? m : harmonicEnvelope + (m - harmonicEnvelope) * harmonicCoef;
        const double e = harmonicEnvelope;
        // For a sine of peak e the bracket leaves only the third harmonic at e / 4, so its share
        // does not depend on level: 0.16 with a = 1 gives 4%. The guard avoids dividing by a
        // vanishing envelope.
        const double shaped = e > 1e-9 ? -harmonics * a * (s * s * s / (e * e) - 0.75 * s) : 0.0;
        downIndex = (downIndex + 30) % 31;
        downHistory[static_cast<size_t> (downIndex)] = shaped;
    }
    for (int j = 0; j < 31; ++j)
        decimated += halfBand[static_cast<size_t> (j)] * downHistory[static_cast<size_t> ((downIndex + j) % 31)];
    return decimated;
}

void compressor::process (float* const* channels, int numChannels, int numSamples, const WetRamp& wetRamp,
                          int attackIndex, int releaseIndex, float amount, float thresholdDb, float ratioIn,
                          int character) noexcept
{
    float* const samples = numChannels > 0 && channels != nullptr ? channels[0] : nullptr;
    if (std::isfinite (thresholdDb))
        thresholdTarget = std::clamp (static_cast<double> (thresholdDb), -48.0, 0.0);
    if (std::isfinite (ratioIn))
        ratioTarget = std::clamp (static_cast<double> (ratioIn), 1.5, 10.0);
    amountTarget = std::clamp (finiteOr (amount, 0.0), 0.0, 1.0);

    // Both must be zero, so turning the amount off still glides down first. The reset then gives
    // the next start clean state and a new fade-in.
    if (! (amountTarget > 0.0) && ! (amountNow > 0.0))
    {
        if (engaged)
            reset();
        reductionDb = 0.0f;
        return;
    }
    if (numSamples < 1 || samples == nullptr || ! ready || numSamples > maxBlock)
        return;
    engaged = true;
    std::copy (samples, samples + numSamples, dry.begin());

    // Side-chain high-pass (transposed direct form II).
    for (int i = 0; i < numSamples; ++i)
    {
        const double x = dry[static_cast<size_t> (i)];
        const double y = hpB0 * x + hpS1;
        hpS1 = hpB1 * x - hpA1 * y + hpS2;
        hpS2 = hpB2 * x - hpA2 * y;
        sidechain[static_cast<size_t> (i)] = static_cast<float> (y);
    }

    // With no wet signal due, the detectors still run but the samples stay untouched, so the gains
    // are already settled when it returns.
    const bool writes = wetRamp.endGain > 0.0f || wetRamp.ramp;
    const int rampLength = std::clamp (wetRamp.length, 1, numSamples);
    const double powerFloor = 1e-14;
    double lastReduction = 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        if (blockCounter == 0)
            controlUpdate (attackIndex, releaseIndex, character);
        if (++blockCounter >= controlBlock)
        {
            blockCounter = 0;
            // Stops non-finite values from circulating in these recursions and clears tiny ones
            // before they turn denormal. `power` is a square, so its limit is 1e-15 squared.
            for (auto* v : { &coreAverage, &coreSmoothed, &u, &slowMemory, &harmonicEnvelope, &darkLow, &makeup })
                if (! std::isfinite (*v) || std::abs (*v) < 1e-15)
                    *v = 0.0;
            if (! std::isfinite (power) || power < 1e-30)
                power = 0.0;
        }

        const double drySample = dry[static_cast<size_t> (i)];
        double x = std::abs (static_cast<double> (sidechain[static_cast<size_t> (i)]));
        x = std::isfinite (x) ? std::min (x, 1e6) : 0.0;

        // Core.
        double level = x;
        if (rmsDetector)
        {
            coreAverage = x * x + (coreAverage - x * x) * rmsCoef;
            level = std::sqrt (coreAverage);
        }
        const double levelDb = 20.0 * std::log10 (std::max (level, 1e-12));
        // In dB, zero or below: 12 dB over the threshold at ratio 4 gives -0.75 * 12 = -9.
        const double coreTarget = std::clamp (-(1.0 - 1.0 / ratio) * softKnee (levelDb - threshold), -60.0, 60.0);
        const double coefficient = std::abs (coreTarget) > std::abs (coreSmoothed) ? coreAttack : coreRelease;
        coreSmoothed = coreTarget + (coreSmoothed - coreTarget) * coefficient;
        const double coreGain = coreSmoothed < -400.0 ? 1e-20 : std::pow (10.0, coreSmoothed / 20.0);
        const double coreY = drySample * coreGain;

        // Second stage.
        double stageY = coreY, stageReduction = coreSmoothed;
        if (secondStageTarget || crossfade > 0.0)
        {
            // u is a positive depth in dB, so it is seeded with the core's reduction, sign turned,
            // and the gain carries on without a jump.
            if (! secondStageRunning)
            {
                secondStageRunning = true;
                u = -coreSmoothed;
                slowMemory = power = harmonicEnvelope = darkLow = 0.0;
                upHistory.fill (0.0);
                downHistory.fill (0.0);
            }
            double stageLevel;
            if (currentCharacter == opto)
            {
                power = power + (x * x - power) * powerCoef;
                stageLevel = 10.0 * std::log10 (std::max (power, powerFloor));
            }
            else
            {
                stageLevel = 20.0 * std::log10 (std::max (x, 1e-7));
            }
            double v, w;
            const double r = ratio < 1.0 ? 1.0 : ratio;
            if (feedback)
            {
                // Level less u estimates the stage's own output. The loop settles where u = v: 20
                // dB over at ratio 4 gives u = 15, leaving 5 dB over, times 3 = 15, the same as
                // feed-forward.
                const double over = stageLevel - u - threshold;
                v = std::min (softKnee (over) * (r - 1.0), 60.0);
                // One plus the loop gain, from the knee's slope. Dividing the steps by it holds
                // the set time constants, which feedback would otherwise shorten.
                w = 1.0 + (r - 1.0) * std::clamp ((over + 4.0) / 8.0, 0.0, 1.0);
            }
            else
            {
                const double over = stageLevel - threshold;
                v = std::min ((1.0 - 1.0 / r) * softKnee (over), 60.0);
                w = 1.0;
            }
            if (v > u)
                u += (v - u) * stageAttack / w;
            else
            {
                // Two-part release: u falls fast to `slowMemory`, then slowly with it. The memory
                // charges towards u over about 0.8 s, so longer compression leaves more of the
                // recovery to the slow part.
                const double floorValue = (useSlowRelease && slowMemory > v) ? slowMemory : v;
                if (floorValue < u)
                    u += (floorValue - u) * stageRelease / w;
            }
            if (useSlowRelease)
            {
                if (slowMemory <= v)
                    slowMemory += std::max (u - slowMemory, 0.0) * slowRiseCoef;
                else
                    slowMemory += (v - slowMemory) * stageSlow / w;
            }
            double y = drySample * std::pow (10.0, -u / 20.0);
            const double a = std::clamp (u / 12.0, 0.0, 1.0);
            if (harmonics > 0.0)
                y += halfBandShape (y, a);
            if (darkening)
            {
                darkLow += darkCoef * (y - darkLow);
                y += a * (darkLow - y);
            }
            stageY = y;
            stageReduction = -u;

            crossfade = secondStageTarget ? std::min (1.0, crossfade + crossfadeStep) : std::max (0.0, crossfade - crossfadeStep);
            if (crossfade <= 0.0 && ! secondStageTarget)
                secondStageRunning = false;
        }
        const double mixed = coreY + (stageY - coreY) * crossfade;
        const double reduction = coreSmoothed + (stageReduction - coreSmoothed) * crossfade;
        lastReduction = reduction;

        // Amount, make-up and output.
        amountNow = amountNow < amountTarget ? std::min (amountTarget, amountNow + amountStep)
                                             : std::max (amountTarget, amountNow - amountStep);
        dryPeak = std::max (dryPeak * peakDecay, std::abs (drySample));
        const double depth = std::max (-reduction, 0.0);
        // Only a recent peak above -50 dB updates the average, so pauses do not drag the make-up
        // down.
        if (dryPeak > presence)
            makeupAverage += (depth - makeupAverage) * makeupAverageCoef;
        makeup += (makeupAverage - makeup) * (makeup < makeupAverage ? makeupAttack : makeupRelease);
        autoAverage += (depth - autoAverage) * autoCoef;

        samplesSinceStart += 1.0;
        if (writes)
        {
            const double wetGain = wetRamp.ramp && i < rampLength
                                     ? wetRamp.startGain + (wetRamp.endGain - wetRamp.startGain) * static_cast<double> (i) / rampLength
                                     : wetRamp.endGain;
            const double wet = mixed * std::pow (10.0, makeup / 20.0);
            // Holds the output dry while the detectors settle, then fades in: with a 15 ms attack
            // at 48 kHz the delay is 75 ms, or 3600 samples, and the fade takes 720 more.
            const double fade = std::clamp ((samplesSinceStart - startDelay) / (0.015 * fs), 0.0, 1.0);
            samples[i] = static_cast<float> (drySample + (wet - drySample) * wetGain * fade * amountNow);
        }
    }
    // Reports the block's last sample, in dB at or below zero, without make-up or amount.
    reductionDb = writes ? static_cast<float> (lastReduction) : 0.0f;
}
} // namespace meridian::dsp
