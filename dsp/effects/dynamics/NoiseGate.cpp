#include "dsp/effects/dynamics/NoiseGate.h"

#include <algorithm>
#include <cmath>

namespace meridian::dsp
{
namespace
{
float timeCoefficient (float ms, double rate) noexcept
{
    if (! std::isfinite (ms) || ms <= 0.0f || ! std::isfinite (rate) || rate <= 0.0)
        return 0.0f;
    auto c = static_cast<float> (std::exp (-1.0 / (ms / 1000.0 * rate)));
    if (c < 1e-15f)
        c = 0.0f;
    if (c >= 1.0f)
        c = std::nextafter (1.0f, 0.0f);
    return c;
}
} // namespace

float gateCloseMsForDecay (int decayChoice) noexcept
{
    return decayChoice == 1 ? 35.0f : 100.0f;
}

void noiseGate::prepare (const StageSpec& spec, const GateSettings& s, bool switchedOn)
{
    prepared = false;
    sampleRate = spec.sampleRate > 1000.0 ? spec.sampleRate : 48000.0;
    maxChannels = spec.numChannels;
    gainCurve.assign (static_cast<size_t> (std::max (spec.maxBlockSize, 0)), 1.0f);
    setParameters (s);
    enable = switchedOn ? 1.0f : 0.0f;
    reset();
    prepared = true;
}

void noiseGate::reset() noexcept
{
    envelope = 0.0f;
    channelsUsed = 0;
    for (int c = 0; c < 2; ++c)
        previousInput[c] = previousOutput[c] = 0.0f;
    gateGain = display = floorGain;
    open = false;
    holdCounter = 0;
    valid = 0;
    last = (display - 1.0f) * enable + 1.0f;
}

void noiseGate::setParameters (const GateSettings& s) noexcept
{
    settings = s;
    const double fs = sampleRate;
    attackCoef = timeCoefficient (s.attackMs, fs);
    releaseCoef = timeCoefficient (s.releaseMs, fs);
    holdSamples = static_cast<int> (std::lround (s.holdMs / 1000.0 * fs));
    sidechainPole = static_cast<float> (std::exp (-2.0 * M_PI * std::max (s.sidechainHz, 0.0f) / fs));
    floorGain = std::pow (10.0f, s.floorDb / 20.0f);
    rampUp = (1.0f - floorGain) / static_cast<float> (std::max (s.openMs / 1000.0 * fs, 1.0));
    decayFactor = static_cast<float> (std::pow (static_cast<double> (floorGain), 1.0 / std::max (s.closeMs / 1000.0 * fs, 1.0)));
    fadeStep = static_cast<float> (1.0 / std::max (s.fadeMs / 1000.0 * fs, 1.0));
    envelope = 0.0f;
}

void noiseGate::stepState (float level, float openLevel, float closeLevel, bool on) noexcept
{
    envelope = (envelope - level) * (level > envelope ? attackCoef : releaseCoef) + level;
    float target;
    if (open)
    {
        target = 1.0f;
        if (closeLevel > envelope)
        {
            if (holdCounter-- <= 1)
            {
                open = false;
                target = floorGain;
            }
        }
        else
        {
            holdCounter = holdSamples;
        }
    }
    else if (envelope > openLevel)
    {
        open = true;
        holdCounter = holdSamples;
        target = 1.0f;
    }
    else
    {
        target = floorGain;
    }
    if (target > gateGain)
        gateGain = std::min (target, gateGain + rampUp);
    else if (target < gateGain)
        gateGain = std::max (target, gateGain * decayFactor);
    enable += std::clamp ((on ? 1.0f : 0.0f) - enable, -fadeStep, fadeStep);
}

float noiseGate::idleUpdate (int numSamples, bool on, float thresholdDb) noexcept
{
    if (! std::isfinite (thresholdDb))
        thresholdDb = -50.0f;
    const float openLevel = std::pow (10.0f, thresholdDb / 20.0f);
    const float closeLevel = std::pow (10.0f, (thresholdDb - settings.hysteresisDb) / 20.0f);
    for (int i = 0; i < numSamples; ++i)
    {
        const float e = envelope, g = gateGain, en = enable;
        const int h = holdCounter;
        const bool o = open;
        stepState (0.0f, openLevel, closeLevel, on);
        if (! std::isfinite (envelope))
            break;
        if (e == envelope && g == gateGain && en == enable && h == holdCounter && o == open)
            break;
    }
    if (! std::isfinite (envelope) || envelope < 1e-15f)
        envelope = 0.0f;
    display = gateGain;
    last = (gateGain - 1.0f) * enable + 1.0f;
    return last;
}

float noiseGate::process (const float* const* channels, int numChannels, int numSamples, bool on, float thresholdDb) noexcept
{
    if (! prepared || numChannels < 0 || numSamples < 0 || numChannels > maxChannels || numSamples == 0
        || numSamples > static_cast<int> (gainCurve.size()))
        return last;

    const int n = std::min (numChannels, 2);
    for (int c = n; c < channelsUsed; ++c)
        previousInput[c] = previousOutput[c] = 0.0f;
    channelsUsed = n;
    valid = 0;
    if (numChannels == 0 || channels == nullptr)
        return idleUpdate (numSamples, on, thresholdDb);

    if (! std::isfinite (thresholdDb))
        thresholdDb = -50.0f;
    const float openLevel = std::pow (10.0f, thresholdDb / 20.0f);
    const float closeLevel = std::pow (10.0f, (thresholdDb - settings.hysteresisDb) / 20.0f);
    const float clip = settings.clipLevel;

    for (int i = 0; i < numSamples; ++i)
    {
        float level = 0.0f;
        for (int c = 0; c < n; ++c)
        {
            float x = channels[c] != nullptr ? channels[c][i] : 0.0f;
            if (! std::isfinite (x))
                x = 0.0f;
            x = std::clamp (x, -clip, clip);
            float y = sidechainPole * previousOutput[c] + (x - previousInput[c]);
            if (! std::isfinite (y))
                y = 0.0f;
            previousInput[c] = std::abs (x) < 1e-15f ? 0.0f : x;
            previousOutput[c] = std::abs (y) < 1e-15f ? 0.0f : y;
            level = std::max (level, std::abs (y));
        }
        stepState (level, openLevel, closeLevel, on);
        gainCurve[static_cast<size_t> (i)] = (gateGain - 1.0f) * enable + 1.0f;
    }
    if (! std::isfinite (envelope) || envelope < 1e-15f)
        envelope = 0.0f;
    display = gateGain;
    last = gainCurve[static_cast<size_t> (numSamples - 1)];
    valid = numSamples;
    return last;
}
} // namespace meridian::dsp
