/*
 * Adds a modulated delay of the filtered input to the dry signal, in place, for one or two
 * channels. setParameters only moves targets; process glides towards them sample by sample, runs
 * the input through two filter sections into a circular delay line and reads it back at an
 * oscillating distance. prepare must come first, as it sizes the lines and sets the smoothing
 * rates. Once the mix has ramped to zero the module goes silent and skips all work until the
 * target rises, then restarts through reset.
 */
#include "dsp/effects/modulation/ChorusModule.h"

#include "dsp/math/DspMath.h"

#include <algorithm>
#include <cmath>

namespace meridian::dsp
{
chorusModule::Parameters chorusParametersFromSnapshot (const ParameterSnapshot& s, const chorusModule::Parameters& last) noexcept
{
    // Starting from the last values means a non-finite amount keeps the previous depth and mix,
    // though switching off still forces both to 0. An amount of 0.5 gives 1.5 ms depth and mix
    // 0.5.
    chorusModule::Parameters p = last;
    if (std::isfinite (s.chorus))
    {
        const float amount = s.chorusOn ? std::clamp (s.chorus, 0.0f, 1.0f) : 0.0f;
        p.depthMs = 3.0f * amount;
        p.mix = amount;
    }
    else if (! s.chorusOn)
    {
        p.depthMs = 0.0f;
        p.mix = 0.0f;
    }
    p.rateHz = s.chorusRateHz;
    p.crossoverHz = s.chorusCrossoverHz;
    p.baseDelayMs = 8.0f;
    return p;
}

void chorusModule::TwoPole::step() noexcept
{
    // The second stage follows the first, so the glide also starts gently. Each stage lands on its
    // input once close, or once rounding stops it moving.
    auto stage = [this] (double value, double input) {
        const double next = input + (value - input) * coefficient;
        return (std::abs (next - value) < threshold || next == value) ? input : next;
    };
    middle = stage (middle, target);
    output = stage (output, middle);
}

// Returns true on the landing step too, so the caller also redesigns for the exact target.
bool chorusModule::OnePole::step() noexcept
{
    if (value == target)
        return false;
    const double next = target + (value - target) * coefficient;
    value = (std::abs (next - value) < threshold || next == value) ? target : next;
    return true;
}

void chorusModule::prepare (const StageSpec& spec)
{
    const double rate = spec.sampleRate;
    const int block = spec.maxBlockSize;
    const int numChannels = spec.numChannels;
    sampleRate = rate;
    maxBlock = block;
    channels = std::clamp (numChannels, 1, 2);
    int size = 64;
    // 35 ms covers the largest base delay of 25 ms plus 10 ms of depth. At 48 kHz that is 1680 + 8
    // = 1688, rounded up to 2048, a power of two so that mask can wrap indices.
    const int needed = static_cast<int> (std::ceil (35.0 * rate / 1000.0)) + 8;
    while (size < needed)
        size *= 2;
    for (int c = 0; c < 2; ++c)
        line[c].assign (c < channels ? static_cast<size_t> (size) : 0, 0.0f);
    mask = size - 1;
    maxDelay = size - 4;
    // Two filter sections for each channel.
    stateCount = std::min (16, std::max (1, 2 * channels));
    filterRate = rate;
    std::fill (std::begin (hpS1), std::end (hpS1), 0.0f);
    std::fill (std::begin (hpS2), std::end (hpS2), 0.0f);

    depthSmooth = { 0.0, 0.0, applied.depthMs * rate / 1000.0, std::exp (-1.0 / (0.075 * rate)), 1e-9 };
    baseSmooth = { 0.0, 0.0, applied.baseDelayMs * rate / 1000.0, std::exp (-1.0 / (0.08 * rate)), 1e-9 };
    rateSmooth = { 0.0, applied.rateHz, std::exp (-1.0 / (0.05 * rate)), 1e-12 };
    crossoverSmooth = { 0.0, applied.crossoverHz, std::exp (-1.0 / (0.03 * rate)), 0.001 };
    oneMsA = oneMsB = rate / 1000.0;
    mixRamp.rampLength = std::max (1, static_cast<int> (std::lround (0.02 * rate)));
    if (mixRamp.target != applied.mix)
    {
        mixRamp.target = applied.mix;
        mixRamp.remaining = mixRamp.rampLength;
        mixRamp.step = (mixRamp.target - mixRamp.current) / mixRamp.rampLength;
    }
    inputRampLength = std::max (1, static_cast<int> (std::lround (0.01 * rate)));
    inputRampStep = 1.0f / static_cast<float> (inputRampLength);
    dirty = true;
    // Makes the smoothers jump to the targets set above, so playback starts without a glide.
    reset();
    prepared = true;
}

void chorusModule::setParameters (const Parameters& p) noexcept
{
    if (std::isfinite (p.depthMs))
        applied.depthMs = std::clamp (p.depthMs, 0.0f, 10.0f);
    if (std::isfinite (p.mix))
    {
        applied.mix = std::clamp (p.mix, 0.0f, 1.0f);
        // Only a new target restarts the ramp; repeating the same value each block would otherwise
        // keep stretching it. The ramp leaves from the current value, so a change midway does not
        // jump.
        if (mixRamp.target != applied.mix)
        {
            mixRamp.target = applied.mix;
            mixRamp.remaining = mixRamp.rampLength;
            mixRamp.step = (mixRamp.target - mixRamp.current) / mixRamp.rampLength;
        }
    }
    if (std::isfinite (p.rateHz))
        applied.rateHz = std::clamp (p.rateHz, 0.05f, 10.0f);
    if (std::isfinite (p.crossoverHz))
        applied.crossoverHz = std::clamp (p.crossoverHz, 100.0f, 1000.0f);
    if (std::isfinite (p.baseDelayMs))
        applied.baseDelayMs = std::clamp (p.baseDelayMs, 5.0f, 25.0f);
    depthSmooth.target = applied.depthMs * sampleRate / 1000.0;
    baseSmooth.target = applied.baseDelayMs * sampleRate / 1000.0;
    rateSmooth.target = applied.rateHz;
    crossoverSmooth.target = applied.crossoverHz;
}

void chorusModule::reset() noexcept
{
    // The lines are cleared only if audio has been written since the last clear.
    if (dirty)
        for (auto& l : line)
            std::fill (l.begin(), l.end(), 0.0f);
    dirty = false;
    std::fill (std::begin (hpS1), std::end (hpS1), 0.0f);
    std::fill (std::begin (hpS2), std::end (hpS2), 0.0f);
    flushCounter = 0;
    inputRamp[0] = inputRamp[1] = 0;
    channelActive[0] = channelActive[1] = false;
    writeIndex = 0;
    lfoPhase = 0.0;
    depthSmooth.jump();
    baseSmooth.jump();
    rateSmooth.value = rateSmooth.target;
    crossoverSmooth.value = crossoverSmooth.target;
    mixRamp.current = mixRamp.target;
    mixRamp.remaining = 0;
    designCrossover (crossoverSmooth.target);
    silent = ! (mixRamp.target > 0.0);
}

void chorusModule::designCrossover (double hz) noexcept
{
    // The cap below half the rate keeps the tangent finite and positive.
    const double f = std::min (0.49 * filterRate, std::max (1.0, hz));
    const double g = dspmath::tan (dspmath::pi * f / filterRate);
    constexpr double k = 1.414213562373095;
    hpA1 = 1.0 / (1.0 + g * (g + k));
    hpA2 = g * hpA1;
    hpA3 = g * hpA2;
}

void chorusModule::checkFilterStates() noexcept
{
    for (int s = 0; s < stateCount; ++s)
    {
        if (! std::isfinite (hpS1[s]) || ! std::isfinite (hpS2[s]))
            hpS1[s] = hpS2[s] = 0.0f;
        hpS1[s] = flushTiny (hpS1[s]);
        hpS2[s] = flushTiny (hpS2[s]);
    }
}

void chorusModule::clearChannel (int c) noexcept
{
    std::fill (line[c].begin(), line[c].end(), 0.0f);
    hpS1[c] = hpS2[c] = 0.0f;
    // The second section's states follow those of all channels in the first.
    hpS1[channels + c] = hpS2[channels + c] = 0.0f;
    inputRamp[c] = 0;
    channelActive[c] = false;
}

bool chorusModule::process (float* const* channelData, int numChannels, int numSamples) noexcept
{
    // Bad arguments are rejected before any sample or state is touched.
    if (numChannels < 0 || numSamples < 0 || ! prepared || numChannels > channels)
        return false;
    if (numChannels > 0 && channelData == nullptr)
        return false;
    for (int c = 0; c < numChannels; ++c)
        if (channelData[c] == nullptr)
            return false;

    if (silent)
    {
        if (! (mixRamp.target > 0.0))
        {
            flushCounter = (flushCounter + numSamples) % 64;
            return true;
        }
        // Waking jumps the mix straight to its target; the empty delay line and the input fade
        // below keep the wet signal from starting abruptly.
        reset();
    }

    // A channel that drops out is cleared so that it returns with no old echo and a fresh fade-in.
    for (int c = numChannels; c < channels; ++c)
        if (channelActive[c])
            clearChannel (c);
    for (int c = 0; c < numChannels; ++c)
        channelActive[c] = true;
    if (numChannels > 0)
        dirty = true;

    const double phaseStepScale = 1.0 / sampleRate;
    for (int i = 0; i < numSamples; ++i)
    {
        if (++flushCounter >= 64)
        {
            flushCounter = 0;
            checkFilterStates();
        }
        if (mixRamp.remaining > 0)
        {
            --mixRamp.remaining;
            // The last step assigns the target itself, so no rounding error is left for the zero
            // test below.
            mixRamp.current = mixRamp.remaining == 0 ? mixRamp.target : mixRamp.current + mixRamp.step;
        }
        depthSmooth.step();
        baseSmooth.step();
        rateSmooth.step();
        if (crossoverSmooth.step())
            designCrossover (crossoverSmooth.value);
        lfoPhase += rateSmooth.value * phaseStepScale;
        if (lfoPhase >= 1.0)
            lfoPhase -= 1.0;

        // The output is in place, so leaving the loop here passes the remaining samples dry.
        if (mixRamp.remaining == 0 && ! (mixRamp.target > 0.0))
        {
            silent = true;
            break;
        }
        if (numChannels == 0)
        {
            // Without channels, time still advances for the smoothers, the phase and the write
            // position.
            writeIndex = (writeIndex + 1) & mask;
            continue;
        }

        const double s0 = dspmath::sin (2.0 * dspmath::pi * lfoPhase);
        // The second channel runs a quarter cycle ahead of the first.
        const double s1 = numChannels > 1 ? dspmath::cos (2.0 * dspmath::pi * lfoPhase) : 0.0;
        const double b = baseSmooth.output - oneMsA;
        const double d = depthSmooth.output;
        const double closeness = std::max (0.0, 1.0 - std::abs (d - b) / oneMsB);
        // A smooth minimum of depth and base minus 1 ms, so the delay never swings below 1 ms.
        // Base 8 and depth 3 sweep by 3 ms, from 5 to 11 ms; at depth 7 both limits meet and the
        // sweep is 6.75 ms.
        const double sweep = std::min (b, d) - 0.25 * oneMsB * closeness * closeness;

        for (int c = 0; c < numChannels; ++c)
        {
            float* io = channelData[c];
            const float dry = io[i];
            float x = std::isfinite (dry) ? dry : 0.0f;
            // Fades the input in over 10 ms after a reset, so the filter and line see no step.
            if (inputRamp[c] < inputRampLength)
            {
                ++inputRamp[c];
                if (inputRamp[c] < inputRampLength)
                    x *= static_cast<float> (inputRamp[c]) * inputRampStep;
            }
            float stage = x;
            for (int section = 0; section < 2; ++section)
            {
                // In stereo, section 1 of channel 0 uses slot 2.
                const int slot = section * channels + c;
                const double s1v = hpS1[slot], s2v = hpS2[slot];
                const double in = stage;
                const double bp = hpA1 * s1v + hpA2 * (in - s2v);
                const double lp = s2v + hpA2 * s1v + hpA3 * (in - s2v);
                hpS1[slot] = static_cast<float> (2.0 * bp - s1v);
                hpS2[slot] = static_cast<float> (2.0 * lp - s2v);
                stage = static_cast<float> (hpM0 * in + hpM1 * bp + hpM2 * lp);
            }
            if (! std::isfinite (stage) || std::abs (stage) < 1e-15f)
                stage = 0.0f;
            auto& l = line[c];
            l[static_cast<size_t> (writeIndex)] = stage;

            if (mixRamp.current > 0.0)
            {
                const double lfo = c == 0 ? s0 : s1;
                // At least 2 samples keeps the newest of the four read points behind the write
                // position; maxDelay keeps the oldest inside the line.
                const double delay = std::clamp (lfo * sweep + baseSmooth.output, 2.0, maxDelay);
                const auto n = static_cast<int> (delay);
                const double f = delay - n;
                const double y0 = l[static_cast<size_t> ((writeIndex - n) & mask)];
                const double y1 = l[static_cast<size_t> ((writeIndex - n - 1) & mask)];
                const double y2 = l[static_cast<size_t> ((writeIndex - n - 2) & mask)];
                const double ym1 = l[static_cast<size_t> ((writeIndex - n + 1) & mask)];
                // Cubic Hermite interpolation through y0 at f = 0 and y1 at f = 1. A delay of
                // 240.25 gives n = 240 and f = 0.25.
                const double c1 = 0.5 * (y1 - ym1);
                const double c2 = ym1 - 2.5 * y0 + 2.0 * y1 - 0.5 * y2;
                const double c3 = 0.5 * (y2 - ym1) + 1.5 * (y0 - y1);
                const double wet = std::clamp (((c3 * f + c2) * f + c1) * f + y0, -3.4028235e38, 3.4028235e38);
                // The dry signal stays at full level; mix scales only what is added.
                io[i] = static_cast<float> (wet * mixRamp.current + dry);
            }
        }
        writeIndex = (writeIndex + 1) & mask;
    }
    // Repeated at the end of the call so that no non-finite state is carried into the next block.
    checkFilterStates();
    if (mixRamp.remaining == 0 && ! (mixRamp.target > 0.0))
        silent = true;
    return true;
}
} // namespace meridian::dsp
