#include "dsp/effects/filters/EnvelopeFilter.h"

#include "dsp/math/DspMath.h"

#include <algorithm>
#include <cmath>

namespace meridian::dsp
{
namespace
{
float followerCoefficient (float ms, double rate) noexcept
{
    auto c = static_cast<float> (std::exp (-1.0 / (ms * 0.001 * rate)));
    if (c < 1e-15f)
        c = 0.0f;
    if (c >= 1.0f)
        c = 0.99999994f;
    return c;
}

constexpr float rangeCorners[3][2] { { 100.0f, 1500.0f }, { 150.0f, 3000.0f }, { 300.0f, 6000.0f } };
} // namespace

EnvelopeFilterSettings envelopeFilterSettingsFromSnapshot (const ParameterSnapshot& s) noexcept
{
    return { s.filterOn, s.filter, s.filterMode, s.filterDirection, s.filterResonance, s.filterRange,
             s.filterKeepLows, s.filterKeepHz, s.filterReleaseMs };
}

bool envelopeFilter::Glide::step (double coefficient) noexcept
{
    if (current == target)
        return false;
    const double next = current + (target - current) * coefficient;
    current = std::abs (target - next) <= 1e-9 * std::max (std::abs (target), 1.0) ? target : next;
    return true;
}

bool envelopeFilter::prepare (const StageSpec& spec) noexcept
{
    const double rate = spec.sampleRate;
    const int maxBlock = spec.maxBlockSize;
    ready = false;
    if (! (rate >= 8000.0 && rate <= 768000.0) || maxBlock <= 0)
        return false;
    sampleRate = rate;
    envelope = 0.0f;
    recomputeFollower();
    for (auto* s : { &keepHighpass, &lowpass1, &lowpass2, &highpass1, &highpass2, &phaseAllpass })
        s->prepare (rate, 1);
    if (! hasSettings)
    {
        rangeLowLog2 = { dspmath::log2 (rangeLowHz), dspmath::log2 (rangeLowHz) };
        rangeHighLog2 = { dspmath::log2 (rangeHighHz), dspmath::log2 (rangeHighHz) };
        keepLog2 = { dspmath::log2 (keepHz), dspmath::log2 (keepHz) };
    }
    designCrossover();
    parameterCoef = dspmath::smoothingCoefficient (0.02, rate);
    frequencyCoef = dspmath::smoothingCoefficient (0.004, rate);
    lowpassRampLength = std::max (1, static_cast<int> (std::floor (0.01 * rate + 0.5)));
    crossfadeLength = std::max (1, static_cast<int> (std::floor (0.025 * rate + 0.5)));
    glideLength = std::max (1, static_cast<int> (std::floor (0.2 * rate + 0.5)));
    maxFrequency = 0.45 * rate;
    topLog2 = dspmath::log2 (maxFrequency);
    clearStates();
    initialised = false;
    ready = true;
    return true;
}

void envelopeFilter::recomputeFollower() noexcept
{
    attackCoef = followerCoefficient (attackMs, sampleRate);
    releaseCoef = followerCoefficient (releaseMs, sampleRate);
}

void envelopeFilter::designCrossover() noexcept
{
    const double f = std::max (1.0, dspmath::exp2 (keepLog2.current));
    lowpass1.setLowpass (f);
    lowpass2.setLowpass (f);
    highpass1.setHighpass (f);
    highpass2.setHighpass (f);
    keepHighpass.setHighpass (f, 2.0);
}

void envelopeFilter::designAllpass() noexcept
{
    const double p = std::min (static_cast<double> (glideLength), std::max (0.0, static_cast<double> (bandpassPosition - crossfadeLength)))
                   / glideLength;
    const double e = 1.0 - std::exp (-4.0 * p);
    const double log2Hz = keepLog2.current + (1.0 - e / (1.0 - std::exp (-4.0))) * std::max (0.0, topLog2 - keepLog2.current);
    phaseAllpass.setAllpass (dspmath::exp2 (log2Hz));
}

void envelopeFilter::updateResonance() noexcept
{
    const double q = resonance.current;
    k = 1.0 / q;
    resonanceGain = q > 1.0 ? 1.0 / std::sqrt (q) : 1.0;
}

void envelopeFilter::setMainFrequency (double log2Hz) noexcept
{
    frequencyHz = std::min (maxFrequency, dspmath::exp2 (log2Hz));
    const double g = dspmath::tan (dspmath::pi * frequencyHz / sampleRate);
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

void envelopeFilter::setFrequencyForLevel (double level) noexcept
{
    const double lo = rangeLowLog2.current, hi = rangeHighLog2.current;
    const double up = lo + (hi - lo) * level;
    const double down = hi - (hi - lo) * level;
    log2Frequency = up + (down - up) * direction.current;
    setMainFrequency (log2Frequency);
}

void envelopeFilter::updateSettings (const EnvelopeFilterSettings& s) noexcept
{
    if (hasSettings && s == lastSettings)
        return;
    lastSettings = s;
    hasSettings = true;

    if (std::isfinite (s.amount) || ! s.on)
    {
        const float a = s.on ? std::clamp (s.amount, 0.0f, 1.0f) : 0.0f;
        sensitivityDb.target = std::clamp (24.0 * a - 6.0, -24.0, 36.0);
        mix.target = a >= 0.5f ? 1.0 : 2.0 * a;
    }
    bool followerChanged = false;
    if (std::isfinite (s.releaseMs))
    {
        const float r = std::clamp (s.releaseMs, 5.0f, 2000.0f);
        followerChanged = r != releaseMs;
        releaseMs = r;
    }
    if (attackMs != 3.0f)
    {
        attackMs = 3.0f;
        followerChanged = true;
    }
    if (followerChanged)
        recomputeFollower();

    const auto* pair = rangeCorners[std::clamp (s.range, 0, 2)];
    const float c0 = std::clamp (pair[0], 20.0f, 12000.0f), c1 = std::clamp (pair[1], 20.0f, 12000.0f);
    const float lo = std::min (c0, c1), hi = std::max (c0, c1);
    if (lo != rangeLowHz || hi != rangeHighHz)
    {
        rangeLowHz = lo;
        rangeHighHz = hi;
        rangeLowLog2.target = dspmath::log2 (lo);
        rangeHighLog2.target = dspmath::log2 (hi);
    }
    direction.target = s.direction == 1 ? 1.0 : 0.0;
    lowpassVoicing = s.mode != 1;
    if (std::isfinite (s.resonance))
        resonance.target = std::clamp (static_cast<double> (s.resonance), 0.5, 12.0);
    keepLows.target = s.keepLows ? 1.0 : 0.0;
    if (std::isfinite (s.keepHz))
    {
        keepHz = std::clamp (s.keepHz, 80.0f, 300.0f);
        keepLog2.target = dspmath::log2 (keepHz);
    }
}

void envelopeFilter::clearStates() noexcept
{
    for (auto* s : { &keepHighpass, &lowpass1, &lowpass2, &highpass1, &highpass2, &phaseAllpass })
        s->clear();
    for (auto& instance : mainState)
        for (auto& ch : instance)
            ch[0] = ch[1] = 0.0f;
}

void envelopeFilter::sanitiseStates() noexcept
{
    for (auto* s : { &keepHighpass, &lowpass1, &lowpass2, &highpass1, &highpass2, &phaseAllpass })
        s->sanitise();
    for (auto& instance : mainState)
        for (auto& ch : instance)
        {
            if (! std::isfinite (ch[0]) || ! std::isfinite (ch[1]))
                ch[0] = ch[1] = 0.0f;
            ch[0] = flushTiny (ch[0]);
            ch[1] = flushTiny (ch[1]);
        }
}

void envelopeFilter::initialiseAll() noexcept
{
    for (auto* g : { &mix, &sensitivityDb, &keepLows, &resonance, &direction, &rangeLowLog2, &rangeHighLog2, &keepLog2 })
        g->jump();
    updateResonance();
    detectorThreshold = std::pow (10.0, -(sensitivityDb.current + 30.0) / 20.0);
    designCrossover();
    if (mix.target <= 0.0)
        lowpassRamp = bandpassPosition = 0;
    else if (lowpassVoicing)
        lowpassRamp = lowpassRampLength, bandpassPosition = 0;
    else
        lowpassRamp = 0, bandpassPosition = 2 * crossfadeLength + glideLength;
    designAllpass();
    envelope = 0.0f;
    setFrequencyForLevel (0.0);
    asleep = mix.target <= 0.0;
    initialised = true;
}

void envelopeFilter::glideParameters() noexcept
{
    mix.step (parameterCoef);
    keepLows.step (parameterCoef);
    direction.step (parameterCoef);
    rangeLowLog2.step (parameterCoef);
    rangeHighLog2.step (parameterCoef);
    if (resonance.step (parameterCoef))
    {
        updateResonance();
        setMainFrequency (log2Frequency);
    }
    if (sensitivityDb.step (parameterCoef))
        detectorThreshold = std::pow (10.0, -(sensitivityDb.current + 30.0) / 20.0);
    if (keepLog2.step (parameterCoef))
    {
        designCrossover();
        designAllpass();
    }
}

void envelopeFilter::stepTransition() noexcept
{
    const int end = 2 * crossfadeLength + glideLength;
    const bool mixOn = mix.target > 0.0;
    int lowpassTarget = 0;
    if (mixOn && lowpassVoicing)
        lowpassTarget = lowpassRampLength;
    else if (mixOn && ! lowpassVoicing && lowpassRamp == lowpassRampLength && bandpassPosition < end)
        lowpassTarget = lowpassRampLength;
    const int bandpassTarget = (mixOn && ! lowpassVoicing) ? end : 0;

    if (bandpassPosition == 0 || bandpassPosition == end)
    {
        if (lowpassRamp < lowpassTarget)
            ++lowpassRamp;
        else if (lowpassRamp > lowpassTarget)
            --lowpassRamp;
    }
    if (lowpassRamp == lowpassTarget && bandpassPosition != bandpassTarget)
    {
        bandpassPosition += bandpassPosition < bandpassTarget ? 1 : -1;
        if (bandpassPosition >= crossfadeLength && bandpassPosition <= crossfadeLength + glideLength)
            designAllpass();
    }
}

void envelopeFilter::detect (float sample) noexcept
{
    const float v = std::isfinite (sample) ? std::abs (sample) : 0.0f;
    envelope = v + (envelope - v) * (v > envelope ? attackCoef : releaseCoef);
    double level = 0.0;
    if (envelope > detectorThreshold)
        level = std::clamp ((20.0 * std::log10 (static_cast<double> (envelope)) + sensitivityDb.current) / 30.0 + 1.0, 0.0, 1.0);
    const double lo = rangeLowLog2.current, hi = rangeHighLog2.current;
    const double up = lo + (hi - lo) * level;
    const double down = hi - (hi - lo) * level;
    const double target = up + (down - up) * direction.current;
    if (log2Frequency != target)
    {
        const double next = log2Frequency + (target - log2Frequency) * frequencyCoef;
        log2Frequency = std::abs (target - next) <= 1e-9 * std::max (std::abs (target), 1.0) ? target : next;
        setMainFrequency (log2Frequency);
    }
}

double envelopeFilter::mainTick (int instance, double x) noexcept
{
    // Instance 0 serves the low-pass voicing (low output), instance 1 the band-pass one.
    float* s = mainState[instance][0];
    const double s1 = s[0], s2 = s[1];
    const double d = x - s2;
    const double band = a1 * s1 + a2 * d;
    const double low = s2 + a2 * s1 + a3 * d;
    s[0] = static_cast<float> (2.0 * band - s1);
    s[1] = static_cast<float> (2.0 * low - s2);
    return instance == 0 ? low : band;
}

float envelopeFilter::render (float input) noexcept
{
    if (! std::isfinite (input))
        return input;
    const double x = input;
    const double keep = keepLows.current;
    const double m = mix.current;

    const double lows = keep * (x - keepHighpass.tick (x));
    const double y = mainTick (0, x - lows);
    const double wetA = y * resonanceGain + lows;
    const double lowpassWet = static_cast<double> (lowpassRamp) / lowpassRampLength;
    const double a = x + lowpassWet * m * (wetA - x);
    const double allpassAmount = static_cast<double> (std::min (crossfadeLength, bandpassPosition)) / crossfadeLength;
    const double aPrime = a + allpassAmount * (phaseAllpass.tick (a) - a);

    const double lo4 = lowpass2.tick (lowpass1.tick (x));
    const double hi4 = highpass2.tick (highpass1.tick (x));
    const double b = mainTick (1, (1.0 - keep) * lo4 + hi4);
    const double wetB = keep * lo4 + b * resonanceGain;
    const double dryB = lo4 + hi4;
    const double bOut = dryB + m * (wetB - dryB);

    const double bandpassWeight = std::max (0, bandpassPosition - crossfadeLength - glideLength) / static_cast<double> (crossfadeLength);
    return static_cast<float> (aPrime + bandpassWeight * (bOut - aPrime));
}

void envelopeFilter::reset() noexcept
{
    envelope = 0.0f;
    clearStates();
    initialised = false;
}

void envelopeFilter::process (float* const* channels, int numChannels, int numSamples, const float* side,
                              bool useSide) noexcept
{
    float* const channel = numChannels == 1 && channels != nullptr ? channels[0] : nullptr;
    if (! ready || numSamples <= 0 || numChannels > 1 || numChannels < 0 || (numChannels == 1 && channel == nullptr))
        return;

    if (numChannels == 0 && channelActive[0])
    {
        clearStates();
        channelActive[0] = false;
    }
    if (numChannels == 1)
        channelActive[0] = true;

    if (! initialised)
        initialiseAll();
    if (asleep)
    {
        if (mix.target <= 0.0)
            return;
        clearStates();
        initialiseAll();
        lowpassRamp = bandpassPosition = 0;
        mix.current = 0.0;
        designAllpass();
        asleep = false;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        glideParameters();
        stepTransition();
        const float detectorInput = (useSide && side != nullptr) ? side[i] : (numChannels == 1 ? channel[i] : 0.0f);
        detect (detectorInput);
        if (numChannels == 1)
            channel[i] = render (channel[i]);

        if (mix.target <= 0.0 && lowpassRamp == 0 && bandpassPosition == 0)
        {
            clearStates();
            envelope = 0.0f;
            setFrequencyForLevel (0.0);
            asleep = true;
            return;
        }
        if (++gridPosition >= 64)
        {
            gridPosition = 0;
            if (! std::isfinite (envelope) || envelope < 1e-15f)
                envelope = 0.0f;
            sanitiseStates();
        }
    }
    for (auto* s : { &keepHighpass, &lowpass1, &lowpass2, &highpass1, &highpass2, &phaseAllpass })
        for (int c = 0; c < SvfSection::maxChannels; ++c)
            if (! std::isfinite (s->ic1eq[c]) || ! std::isfinite (s->ic2eq[c]))
                s->ic1eq[c] = s->ic2eq[c] = 0.0f;
}
} // namespace meridian::dsp
