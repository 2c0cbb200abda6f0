/*
 * Runs a feedback delay whose settings arrive as targets and are followed sample by sample. For
 * each sample the line is read behind writeIndex, scaled by the repeat gain and added to the
 * ramped input, then passed through a one-pole low-pass and tanh before going back into the line.
 * The tap sum goes through a short second line that shifts one channel against the other, and is
 * then mixed onto the dry signal. prepare allocates both lines and must succeed before process
 * does anything. process then picks a general per-sample loop or, once nothing is gliding, a
 * run-at-a-time version with the same arithmetic.
 */
#include "dsp/effects/time/TempoDelay.h"

#include "dsp/effects/plumbing/ChannelPointers.h"
#include "dsp/math/DspMath.h"

#include <algorithm>
#include <cmath>

namespace meridian::dsp
{
namespace
{
// Beats per repeat, looked up by division index. The entries follow the index and are not sorted
// by length: entry 3 (4/3) is shorter than entry 4 (1.5), so sorting them would change what an
// index plays.
constexpr float divisionBeats[13] { 4.0f, 3.0f, 2.0f, 4.0f / 3.0f, 1.5f, 1.0f, 2.0f / 3.0f,
                                    0.75f, 0.5f, 1.0f / 3.0f, 0.375f, 0.25f, 1.0f / 6.0f };
// Keeps a tap ratio above zero, and marks the point below which a ramping gain is set to exactly
// 0.
constexpr float smallestNormal = 1.1754944e-38f;
// The line's saturation: tanh (lineDrive * x) * lineLevel, unity gain for small x.
constexpr double lineDrive = 1.2, lineLevel = 0.8333333;

bool finite (float x) noexcept { return std::isfinite (x); }

// Turns user units into engine units: percent into 0..1, a note division into milliseconds, the
// dark percentage into a corner frequency.
void applySettings (tempoDelay& engine, bool sync, bool followHost, double hostBpm, float bpm, float division,
                    float timeMs, float repeats, float dark, float offset, float mix) noexcept
{
    if (sync)
    {
        // A host tempo of zero or less counts as unknown and falls back to the delay's own BPM. At
        // 120 BPM, division 5 (1 beat) gives 60000 / 120 = 500 ms, and division 7 (0.75) gives 375
        // ms. Results above 6100 ms are clamped by setTimeMs.
        const double tempo = (followHost && hostBpm > 0.0) ? hostBpm : static_cast<double> (bpm);
        const int index = std::clamp (static_cast<int> (roundedChoice (division)), 0, 12);
        engine.setTimeMs (static_cast<float> (static_cast<double> (divisionBeats[index]) * 60000.0 / tempo));
    }
    else
    {
        engine.setTimeMs (timeMs);
    }
    engine.setRepeats (repeats * 0.01f);
    // An exponential sweep from 16000 Hz at 0 down to 800 Hz at 100, so equal steps of the control
    // are equal frequency ratios; 50 lands near 3578 Hz.
    engine.setDarkHz (static_cast<float> (16000.0 * dspmath::pow (static_cast<double> (0.05f), static_cast<double> (dark * 0.01f))));
    engine.setOffsetMs (offset);
    engine.setMix (mix * 0.01f);
}

// Relaxed order reads each value atomically but promises nothing between parameters, so two loads
// may see different moments of a change.
float load (const std::atomic<float>* p, float fallback) noexcept
{
    return p != nullptr ? p->load (std::memory_order_relaxed) : fallback;
}
} // namespace

float delayDivisionBeats (int index) noexcept
{
    // Out-of-range indices take the nearest end: -1 gives 4 beats, 20 gives 1/6.
    return divisionBeats[std::clamp (index, 0, 12)];
}

// Pushes the whole snapshot on each call. The time, repeats, dark and offset setters return early
// when the value has not moved, so repeated calls skip their recalculation.
void updateDelayFromSnapshot (tempoDelay& engine, const ParameterSnapshot& s) noexcept
{
    applySettings (engine, s.delaySync, s.delayHostTempo, s.hostBpm, s.delayBpm, static_cast<float> (s.delayDiv),
                   s.delayTimeMs, s.delayRepeats, s.delayDark, s.delayOffset, s.delayMix);
}

void updateDelayFromParameters (tempoDelay& engine, const DelayParameterSources& p, double hostBpm) noexcept
{
    // An absent id leaves the engine's value alone: feed the current value back.
    const bool sync = p.sync == nullptr || load (p.sync, 1.0f) > 0.5f;
    // An absent switch counts as on, both here and for sync.
    const bool follow = p.hostTempo == nullptr || load (p.hostTempo, 1.0f) > 0.5f;
    // The time has two sources, and only the one selected by sync may write it. If that source is
    // absent, neither branch runs and the engine keeps its time.
    if (sync && p.div != nullptr)
    {
        // With no host tempo and no BPM parameter, 120 is used.
        const double tempo = (follow && hostBpm > 0.0) ? hostBpm : static_cast<double> (load (p.bpm, 120.0f));
        const int index = std::clamp (static_cast<int> (roundedChoice (load (p.div, 5.0f))), 0, 12);
        engine.setTimeMs (static_cast<float> (static_cast<double> (divisionBeats[index]) * 60000.0 / tempo));
    }
    else if (! sync && p.timeMs != nullptr)
    {
        engine.setTimeMs (load (p.timeMs, 350.0f));
    }
    if (p.repeats != nullptr)
        engine.setRepeats (load (p.repeats, 35.0f) * 0.01f);
    if (p.dark != nullptr)
        engine.setDarkHz (static_cast<float> (16000.0 * dspmath::pow (static_cast<double> (0.05f), static_cast<double> (load (p.dark, 45.0f) * 0.01f))));
    if (p.offset != nullptr)
        engine.setOffsetMs (load (p.offset, 0.0f));
    if (p.mix != nullptr)
        engine.setMix (load (p.mix, 0.0f) * 0.01f);
}

tempoDelay::tempoDelay() noexcept
{
    // Uses the default 48 kHz until prepare supplies the real rate.
    recomputeCoefficients();
    taps[0].ratio = 1.0f;
    taps[0].gain = 1.0f;
    setTap (0, 1.0f, 1.0f, 0.0f);
    for (int i = 1; i < numTaps; ++i)
        setTap (i, 1.0f, 0.0f, 0.0f);
    // Needed explicitly: the single centred tap gives a level of exactly 1.0, which equals the
    // initial tapLevel, so recomputeTapLevel saw no change and left the tail at 0.
    recomputeTail();
}

// Sizes the lines for the longest time and offset, so later setting changes need no allocation.
// Settings made before the call are kept.
bool tempoDelay::prepare (const StageSpec& spec)
{
    // Dropped first, so a refused spec leaves the engine unprepared and process returns without
    // touching the audio.
    prepared = false;
    if (! spec.isUsable (1000.0, 768000.0, 2))
        return false;

    const double rate = spec.sampleRate;
    sampleRate = rate;
    channels = spec.numChannels;
    // The 8 extra samples leave room for the limit of lineLength - 4 used when reading. At 48 kHz
    // the longest time is 292800 samples and the limit 292804, so the full 6.1 s stays reachable.
    lineLength = static_cast<int> (std::ceil (6.1 * rate)) + 8;
    offsetLength = static_cast<int> (std::ceil (0.031 * rate)) + 8;
    for (int c = 0; c < 2; ++c)
    {
        line[c].assign (c < channels ? static_cast<size_t> (lineLength) : 0, 0.0f);
        offsetLine[c].assign (c < channels ? static_cast<size_t> (offsetLength) : 0, 0.0f);
        darkState[c] = 0.0f;
        channelActive[c] = false;
        offsetPrimed[c] = false;
        offsetSamples[c] = 0.0;
    }
    writeIndex = offsetWriteIndex = 0;
    delaySamples = rate * targetTimeMs / 1000.0;
    recomputeCoefficients();
    recomputeTail();
    // 5 ms, or 240 samples at 48 kHz. The minimum of 1 keeps the step below from dividing by zero.
    inputRampLength = std::max (1, static_cast<int> (std::lround (0.005 * rate)));
    inputRampStep = 1.0f / static_cast<float> (inputRampLength);
    inputRamp = 0;
    tapRampLength = std::max (1, static_cast<int> (std::lround (0.02 * rate)));
    tapRampStep = 1.0 / tapRampLength;
    for (auto& t : taps)
    {
        t.currentRatio = t.ratio;
        for (int c = 0; c < 2; ++c)
        {
            t.currentGain[c] = t.rampStart[c] = t.rampEnd[c] = 0.0f;
            t.rampRemaining[c] = 0;
        }
    }
    // Makes the next process call set the tap gains directly to their configured values instead of
    // fading up from the zeros above.
    tapsStarted = false;
    started = false;
    cleared = true;
    prepared = true;
    return true;
}

// Stores only the target and the tail; process glides delaySamples towards it, so a change bends
// the pitch of the repeats rather than jumping.
void tempoDelay::setTimeMs (float ms) noexcept
{
    if (! finite (ms))
        return;
    ms = std::clamp (ms, 1.0f, maxTimeMs);
    if (nearlyEqual (ms, targetTimeMs))
        return;
    targetTimeMs = ms;
    recomputeTail();
}

void tempoDelay::setRepeats (float gain) noexcept
{
    if (! finite (gain))
        return;
    gain = std::clamp (gain, 0.0f, 1.0f);
    // A change too small to matter is ignored, except an exact 0: it must be stored, or a tiny
    // feedback would remain and the tail would not drop to one pass.
    if (nearlyEqual (gain, repeatGain) && ! (gain == 0.0f && repeatGain != 0.0f))
        return;
    repeatGain = gain;
    recomputeTail();
}

void tempoDelay::setDarkHz (float hz) noexcept
{
    if (! finite (hz))
        return;
    hz = std::clamp (hz, 1.0f, 100000.0f);
    if (nearlyEqual (hz, darkCornerHz))
        return;
    darkCornerHz = hz;
    recomputeCoefficients();
}

// The sign picks the side: a positive offset delays channel 1, a negative one channel 0. The 31 ms
// limit matches the length given to offsetLine in prepare.
void tempoDelay::setOffsetMs (float ms) noexcept
{
    if (! finite (ms))
        return;
    ms = std::clamp (ms, -31.0f, 31.0f);
    if (ms == channelOffsetMs)
        return;
    channelOffsetMs = ms;
    recomputeTail();
}

// The mix takes effect without a glide; a non-finite value leaves the old one in place.
void tempoDelay::setMix (float m) noexcept
{
    if (finite (m))
        wetMix = std::clamp (m, 0.0f, 1.0f);
}

// Each of the three values is checked on its own, so a non-finite one keeps its old setting while
// the others still apply.
void tempoDelay::setTap (int index, float ratio, float gain, float pan) noexcept
{
    if (index < 0 || index >= numTaps)
        return;
    auto& t = taps[static_cast<size_t> (index)];
    if (finite (ratio))
        t.ratio = std::clamp (ratio, smallestNormal, 1.0f);
    if (finite (gain))
    {
        t.gain = std::clamp (gain, 0.0f, 1.0f);
        // Makes a vanishing gain exactly 0, so the read loop skips the tap.
        if (t.gain < 1e-15f)
            t.gain = 0.0f;
    }
    if (finite (pan))
        t.pan = std::clamp (pan, -1.0f, 1.0f);

    // The squares of the two side gains sum to 2 * gain^2 at each pan position. Pan 0 gives 1 and
    // 1, pan 0.5 about 0.447 and 1.342, pan 1 gives 0 and 1.414. A centred tap at full gain is
    // thus exactly 1, which the fast path in process tests for.
    const float norm = std::sqrt (1.0f + t.pan * t.pan);
    t.monoGain = t.gain;
    t.stereoGain[0] = t.gain * (1.0f - t.pan) / norm;
    t.stereoGain[1] = t.gain * (1.0f + t.pan) / norm;

    // Before the first block there is nothing to fade from; startTapGains will pick up the new
    // gains.
    if (tapsStarted)
    {
        for (int c = 0; c < 2; ++c)
        {
            const float end = tapsMono ? t.monoGain : t.stereoGain[c];
            if (end != t.currentGain[c])
            {
                // The fade starts from the gain now sounding, even in the middle of an earlier
                // fade, so the level does not jump.
                t.rampStart[c] = t.currentGain[c];
                t.rampEnd[c] = end;
                t.rampRemaining[c] = tapRampLength;
            }
        }
    }
    recomputeTapLevel();
}

// Adds the louder side of each tap as the starting level for the tail estimate, and refreshes the
// tail only when that sum changes.
void tempoDelay::recomputeTapLevel() noexcept
{
    double level = 0.0;
    for (const auto& t : taps)
        level += std::max (t.stereoGain[0], t.stereoGain[1]);
    if (level != tapLevel)
    {
        tapLevel = level;
        recomputeTail();
    }
}

void tempoDelay::recomputeTail() noexcept
{
    const double offsetSeconds = std::abs (channelOffsetMs) * 0.001;
    // At a gain of 1 the logarithm below is 0 and the division has no meaning, so a million
    // seconds is reported for a loop that does not decay.
    if (repeatGain >= 1.0f)
    {
        tail = static_cast<float> (offsetSeconds + 1000000.0);
        return;
    }
    // Counts passes until the repeats fall to 0.001 (-60 dB). With level 1 and gain 0.5 that is
    // 9.97 + 1 = 10.97 passes, about 3.84 s at 350 ms. Without feedback, or with the taps already
    // below that level, one pass remains.
    double passes = 1.0;
    if (repeatGain > 0.0f && tapLevel > 0.001)
        passes = dspmath::log2 (0.001 / tapLevel) / dspmath::log2 (repeatGain) + 1.0;
    tail = static_cast<float> (offsetSeconds + targetTimeMs * 0.001 * passes);
}

// The coefficients depend on sampleRate, so prepare calls this after storing the new rate. The
// dark coefficient changes at once, without a glide.
void tempoDelay::recomputeCoefficients() noexcept
{
    timeCoef = dspmath::smoothingCoefficient (0.15, sampleRate);
    offsetCoef = dspmath::smoothingCoefficient (0.03, sampleRate);
    darkCoef = static_cast<float> (dspmath::lowpassCoefficient (darkCornerHz, sampleRate));
}

// Chooses the mono or stereo gain set, either directly or over a 20 ms fade. Mono puts monoGain in
// both slots, so pan has no effect there.
void tempoDelay::startTapGains (int numChannels, bool ramp) noexcept
{
    tapsMono = numChannels < 2;
    for (auto& t : taps)
        for (int c = 0; c < 2; ++c)
        {
            const float end = tapsMono ? t.monoGain : t.stereoGain[c];
            if (ramp)
            {
                if (end != t.currentGain[c])
                {
                    t.rampStart[c] = t.currentGain[c];
                    t.rampEnd[c] = end;
                    t.rampRemaining[c] = tapRampLength;
                }
            }
            else
            {
                t.currentGain[c] = end;
                t.rampRemaining[c] = 0;
            }
        }
    tapsStarted = true;
}

// Exact comparison works because advanceTaps lands on the target itself, not merely near it.
bool tempoDelay::tapsSettled() const noexcept
{
    for (const auto& t : taps)
    {
        if (t.currentRatio != static_cast<double> (t.ratio))
            return false;
        if (t.rampRemaining[0] > 0 || t.rampRemaining[1] > 0)
            return false;
    }
    return true;
}

void tempoDelay::advanceTaps() noexcept
{
    for (auto& t : taps)
    {
        // A tap that cannot be heard may move its read position at once; an audible one has to
        // glide.
        const bool audible = t.currentGain[0] > 0.0f || t.currentGain[1] > 0.0f;
        const double target = t.ratio;
        if (audible)
        {
            // When the step is too small to change the double, the glide would stall just short of
            // the target, so it is set exactly. Without this tapsSettled could stay false for
            // good.
            const double next = t.currentRatio + (target - t.currentRatio) * timeCoef;
            t.currentRatio = next == t.currentRatio ? target : next;
        }
        else
        {
            t.currentRatio = target;
        }
        for (int c = 0; c < 2; ++c)
        {
            if (t.rampRemaining[c] <= 0)
                continue;
            --t.rampRemaining[c];
            // The last step takes the end value as it is, so rounding cannot leave a gain just off
            // 1. In a 960-sample fade from 0 to 1, with 720 remaining, the gain is 240 / 960 =
            // 0.25.
            float g = t.rampRemaining[c] == 0
                          ? t.rampEnd[c]
                          : static_cast<float> (t.rampStart[c] + (tapRampLength - t.rampRemaining[c]) * tapRampStep * (t.rampEnd[c] - t.rampStart[c]));
            if (g < smallestNormal)
                g = 0.0f;
            t.currentGain[c] = g;
        }
    }
}

float tempoDelay::inputRampGain() const noexcept
{
    // The ends are returned as exact 1 and 0, since the length times its rounded reciprocal need
    // not be 1.
    return inputRamp == inputRampLength ? 1.0f : inputRamp == 0 ? 0.0f : static_cast<float> (inputRamp) * inputRampStep;
}

float tempoDelay::readLine (const std::vector<float>& l, double position) const noexcept
{
    // position = write index - distance, possibly negative: wrapped once.
    const auto length = static_cast<int> (l.size());
    // Adding length once is enough because callers limit the distance to less than the line. In a
    // line of 100, position -2.25 becomes 97.75 and mixes a quarter of entry 97 with three
    // quarters of entry 98.
    if (position < 0.0)
        position += length;
    auto i0 = static_cast<int> (position);
    const auto frac = static_cast<float> (position - i0);
    // A tiny negative position can round up to length itself after the addition.
    if (i0 >= length)
        i0 -= length;
    int i1 = i0 + 1;
    if (i1 >= length)
        i1 = 0;
    return l[static_cast<size_t> (i0)] + frac * (l[static_cast<size_t> (i1)] - l[static_cast<size_t> (i0)]);
}

void tempoDelay::clearChannel (int c) noexcept
{
    std::fill (line[c].begin(), line[c].end(), 0.0f);
    std::fill (offsetLine[c].begin(), offsetLine[c].end(), 0.0f);
    darkState[c] = 0.0f;
    channelActive[c] = false;
    offsetPrimed[c] = false;
}

void tempoDelay::reset() noexcept
{
    // Skips refilling seconds of buffer that already hold silence.
    if (cleared)
        return;
    for (int c = 0; c < 2; ++c)
        clearChannel (c);
    // Makes the next block start at the target time instead of gliding there. Tap gains are left
    // as they are.
    started = false;
    cleared = true;
}

// Moves the glides, the input ramp and the write positions on by the given time, leaving the
// contents of the lines alone.
void tempoDelay::advanceWithoutAudio (int numSamples, bool inputOn) noexcept
{
    const double target = targetTimeMs * 0.001 * sampleRate;
    const bool settled = tapsSettled();
    for (int i = 0; i < numSamples; ++i)
    {
        const double next = delaySamples + (target - delaySamples) * timeCoef;
        delaySamples = next == delaySamples ? target : next;
        if (! settled)
            advanceTaps();
    }
    const int rampTarget = inputOn ? inputRampLength : 0;
    // Moves by the block length without passing the target: at 100 of 240 with the input off, 64
    // samples lead to 36.
    inputRamp = inputRamp < rampTarget ? std::min (rampTarget, inputRamp + numSamples)
                                       : std::max (rampTarget, inputRamp - numSamples);
    // The sum is made in 64 bits so a large block cannot overflow it, and the length test avoids a
    // modulo by zero before prepare.
    if (lineLength > 0)
        writeIndex = static_cast<int> ((writeIndex + static_cast<long long> (numSamples)) % lineLength);
    if (offsetLength > 0)
        offsetWriteIndex = static_cast<int> ((offsetWriteIndex + static_cast<long long> (numSamples)) % offsetLength);
}

void tempoDelay::process (float* const* channelData, int numChannels, int numSamples, bool inputOn) noexcept
{
    if (numChannels < 0 || numSamples < 0 || ! prepared || numSamples == 0 || numChannels > channels)
        return;
    if (! hasChannelPointers (channelData, numChannels))
        return;
    if (numChannels == 0)
    {
        advanceWithoutAudio (numSamples, inputOn);
        return;
    }

    // A channel that is no longer supplied is emptied, so its old repeats do not sound when it
    // comes back.
    for (int c = numChannels; c < 2; ++c)
        if (channelActive[c])
            clearChannel (c);

    // First block after prepare or reset: time, input ramp and tap ratios start at their targets,
    // so nothing slides or fades in.
    if (! started)
    {
        delaySamples = targetTimeMs * sampleRate / 1000.0;
        inputRamp = inputOn ? inputRampLength : 0;
        for (auto& t : taps)
            t.currentRatio = t.ratio;
        started = true;
    }
    if (! tapsStarted)
        startTapGains (numChannels, false);
    else if ((numChannels < 2) != tapsMono)
        startTapGains (numChannels, true);

    cleared = false;
    double offsetTarget[2] {};
    const double offsetInSamples = std::abs (channelOffsetMs) * sampleRate / 1000.0;
    if (channelOffsetMs > 0.0f)
        offsetTarget[1] = offsetInSamples;
    else if (channelOffsetMs < 0.0f)
        offsetTarget[0] = offsetInSamples;
    for (int c = 0; c < numChannels; ++c)
    {
        channelActive[c] = true;
        // A newly active channel starts at its offset; only later changes glide.
        if (! offsetPrimed[c])
        {
            offsetSamples[c] = offsetTarget[c];
            offsetPrimed[c] = true;
        }
    }

    // The configured single tap at full gain is the main read itself.
    bool fastPath = false;
    if (tapsSettled())
    {
        int unity = 0, audibleOthers = 0;
        for (const auto& t : taps)
        {
            bool isUnity = t.ratio >= 1.0f;
            bool silent = true;
            for (int c = 0; c < numChannels; ++c)
            {
                isUnity = isUnity && t.currentGain[c] == 1.0f;
                silent = silent && t.currentGain[c] <= 0.0f;
            }
            if (isUnity)
                ++unity;
            else if (! silent)
                ++audibleOthers;
        }
        // Exactly one unity tap is required: two would sum to twice the main read.
        fastPath = unity == 1 && audibleOthers == 0;
    }

    const double target = targetTimeMs * 0.001 * sampleRate;
    // Together with the minimum of 1, this keeps both interpolated samples within what has already
    // been written.
    const double maxDistance = lineLength - 4;
    const int rampTarget = inputOn ? inputRampLength : 0;

    // The line's saturation is worked out for up to 32 samples at a time once no read among them
    // can reach what they write: the delay glides between its start and its target, and the k-th
    // of them reads at distance d only positions written before the first for d > k + 1.
    const int run = fastPath && std::clamp (std::min (delaySamples, target), 1.0, maxDistance) >= saturationRun + 1 ? saturationRun : 1;
    const bool offsetsAtRest = (numChannels < 1 || (offsetSamples[0] == 0.0 && offsetTarget[0] == 0.0))
                               && (numChannels < 2 || (offsetSamples[1] == 0.0 && offsetTarget[1] == 0.0));
    // Nothing changes within such a block, so one distance and one input gain serve for its whole
    // length. An input ramp resting at 0 qualifies as well as one at full.
    if (run == saturationRun && delaySamples == target && inputRamp == rampTarget && offsetsAtRest)
    {
        processSettled (channelData, numChannels, numSamples, std::clamp (delaySamples, 1.0, maxDistance), inputRampGain());
        // A non-finite filter state would feed itself from then on, so the lines are emptied.
        // cleared must be false, because reset returns early otherwise.
        if (! std::isfinite (darkState[0]) || ! std::isfinite (darkState[1]))
        {
            cleared = false;
            reset();
        }
        return;
    }

    // Drives of samples not yet stored in the line. writeIndex runs ahead of the stored data by up
    // to one run, so they must be written before a read reaches them.
    double drive[2][saturationRun];
    int pending = 0;
    const auto saturatePending = [&]
    {
        saturate (drive, numChannels, pending);
        pending = 0;
    };

    for (int i = 0; i < numSamples; ++i)
    {
        const double next = delaySamples + (target - delaySamples) * timeCoef;
        delaySamples = next == delaySamples ? target : next;
        const double distance = std::clamp (delaySamples, 1.0, maxDistance);
        if (! fastPath)
            advanceTaps();

        // The ramp moves before it is used, so a fade-in begins one step above 0.
        if (inputRamp < rampTarget)
            ++inputRamp;
        else if (inputRamp > rampTarget)
            --inputRamp;
        const float inputGain = inputRampGain();

        for (int c = 0; c < numChannels; ++c)
        {
            auto& l = line[c];
            const float mainRead = readLine (l, writeIndex - distance);
            float tapSum = mainRead;
            if (! fastPath)
            {
                tapSum = 0.0f;
                for (const auto& t : taps)
                {
                    const float g = t.currentGain[c];
                    if (g <= 0.0f)
                        continue;
                    // A tap at ratio 1 shares the main read. A ratio of 0.5 with a delay of 24000
                    // samples reads 12000 samples back.
                    const float v = t.currentRatio >= 1.0
                                        ? mainRead
                                        : readLine (l, writeIndex - std::clamp (t.currentRatio * delaySamples, 1.0, maxDistance));
                    tapSum += g == 1.0f ? v : v * g;
                }
            }

            const float dry = channelData[c][i];
            // Only the feed into the loop is ramped and cleared of non-finite values; the dry part
            // of the output uses the sample as it came.
            const float x = (std::isfinite (dry) ? dry : 0.0f) * inputGain;
            // One-pole low-pass inside the loop, so each repeat is darker than the one before.
            float y = darkState[c] + darkCoef * (repeatGain * mainRead + x - darkState[c]);
            y = flushTiny (y);
            darkState[c] = y;
            drive[c][pending] = lineDrive * static_cast<double> (y);

            const double nextOffset = offsetSamples[c] + (offsetTarget[c] - offsetSamples[c]) * offsetCoef;
            offsetSamples[c] = flushTiny (nextOffset == offsetSamples[c] ? offsetTarget[c] : nextOffset);
            auto& ol = offsetLine[c];
            // Written before the read below, because an offset under one sample interpolates with
            // the sample just stored.
            ol[static_cast<size_t> (offsetWriteIndex)] = tapSum;
            // No offset reads back what was just written.
            const double offsetDistance = std::clamp (offsetSamples[c], 0.0, static_cast<double> (offsetLength - 4));
            const float wet = offsetDistance == 0.0 ? tapSum : readLine (ol, offsetWriteIndex - offsetDistance);
            channelData[c][i] = wet * wetMix + dry;
        }
        // The channels share both write positions, so these move once per sample, after the
        // channel loop.
        if (++writeIndex >= lineLength)
            writeIndex = 0;
        if (++offsetWriteIndex >= offsetLength)
            offsetWriteIndex = 0;
        if (++pending == run)
            saturatePending();
    }
    // The drives are local to this call, so an incomplete run has to be written out before
    // returning.
    if (pending > 0)
        saturatePending();

    if (! std::isfinite (darkState[0]) || ! std::isfinite (darkState[1]))
    {
        cleared = false;
        reset();
    }
}

void tempoDelay::saturate (const double (*drive)[saturationRun], int numChannels, int count) noexcept
{
    double shaped[saturationRun];
    // Counts back from writeIndex, which must already have passed the samples. With writeIndex 5
    // and 32 samples the start is -27, which wraps to lineLength - 27.
    const int start = writeIndex - count;
    for (int c = 0; c < numChannels; ++c)
    {
        dspmath::tanhEach (drive[c], shaped, count);
        auto& l = line[c];
        int w = start < 0 ? start + lineLength : start;
        for (int k = 0; k < count; ++k)
        {
            // The output stays within about 0.833 either way: a filter output of 0.5 becomes tanh
            // (0.6) * 0.833, about 0.448.
            l[static_cast<size_t> (w)] = static_cast<float> (shaped[k] * lineLevel);
            if (++w >= lineLength)
                w = 0;
        }
    }
}

void tempoDelay::processSettled (float* const* channelData, int numChannels, int numSamples, double distance, float inputGain) noexcept
{
    // The general loop's steps for each sample, in the same order, but a run at a time and stage
    // by stage: the reads of a run come before its writes, so they can all be made first, and only
    // the darkening filter runs from sample to sample.
    const int count = std::min (numChannels, 2);
    float state[2] { darkState[0], darkState[1] };
    double drive[2][saturationRun];
    float reads[2][saturationRun];
    for (int done = 0; done < numSamples;)
    {
        const int m = std::min (saturationRun, numSamples - done);
        for (int c = 0; c < count; ++c)
        {
            // A local position, since writeIndex stays at the start of the run until both channels
            // are done.
            int w = writeIndex;
            for (int k = 0; k < m; ++k)
            {
                reads[c][k] = readLine (line[c], w - distance);
                if (++w >= lineLength)
                    w = 0;
            }
        }
        for (int k = 0; k < m; ++k)
            for (int c = 0; c < count; ++c)
            {
                const float dry = channelData[c][done + k];
                const float x = (std::isfinite (dry) ? dry : 0.0f) * inputGain;
                float y = state[c] + darkCoef * (repeatGain * reads[c][k] + x - state[c]);
                y = flushTiny (y);
                state[c] = y;
                drive[c][k] = lineDrive * static_cast<double> (y);
            }
        for (int c = 0; c < count; ++c)
        {
            float* io = channelData[c] + done;
            auto& ol = offsetLine[c];
            int o = offsetWriteIndex;
            for (int k = 0; k < m; ++k)
            {
                // Stored although no offset is in use, so that an offset set later finds the
                // recent signal in the line.
                ol[static_cast<size_t> (o)] = reads[c][k];
                if (++o >= offsetLength)
                    o = 0;
                io[k] = reads[c][k] * wetMix + io[k];
            }
            offsetSamples[c] = 0.0;
        }
        // Both positions must move before saturate, which finds the run by counting back from
        // writeIndex.
        writeIndex = (writeIndex + m) % lineLength;
        offsetWriteIndex = (offsetWriteIndex + m) % offsetLength;
        saturate (drive, count, m);
        done += m;
    }
    darkState[0] = state[0];
    darkState[1] = state[1];
}
} // namespace meridian::dsp
