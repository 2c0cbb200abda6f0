#include "dsp/effects/dynamics/NoiseGate.h"

#include "dsp/math/OnePole.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace meridian::dsp
{
namespace
{
float timeCoefficient (float ms, double rate) noexcept
{
    if (! std::isfinite (ms) || ms <= 0.0f || ! std::isfinite (rate) || rate <= 0.0)
        return 0.0f;
    auto c = static_cast<float> (dspmath::onePoleDecay (ms / 1000.0, rate));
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
    motion.enable = switchedOn ? 1.0f : 0.0f;
    reset();
    prepared = true;
}

void noiseGate::reset() noexcept
{
    motion.envelope = 0.0f;
    channelsUsed = 0;
    for (int c = 0; c < 2; ++c)
        previousInput[c] = previousOutput[c] = 0.0f;
    motion.gateGain = display = floorGain;
    motion.open = false;
    motion.holdCounter = 0;
    valid = 0;
    last = (display - 1.0f) * motion.enable + 1.0f;
}

void noiseGate::setParameters (const GateSettings& s) noexcept
{
    settings = s;
    const double fs = sampleRate;
    attackCoef = timeCoefficient (s.attackMs, fs);
    releaseCoef = timeCoefficient (s.releaseMs, fs);
    holdSamples = static_cast<int> (std::lround (s.holdMs / 1000.0 * fs));
    sidechainPole = static_cast<float> (dspmath::cornerDecay<double> (std::max (s.sidechainHz, 0.0f), fs));
    floorGain = std::pow (10.0f, s.floorDb / 20.0f);
    rampUp = (1.0f - floorGain) / static_cast<float> (std::max (s.openMs / 1000.0 * fs, 1.0));
    decayFactor = static_cast<float> (std::pow (static_cast<double> (floorGain), 1.0 / std::max (s.closeMs / 1000.0 * fs, 1.0)));
    fadeStep = static_cast<float> (1.0 / std::max (s.fadeMs / 1000.0 * fs, 1.0));
    levelsThresholdDb = std::numeric_limits<float>::quiet_NaN();
    motion.envelope = 0.0f;
}

void noiseGate::updateLevels (float thresholdDb) noexcept
{
    if (! std::isfinite (thresholdDb))
        thresholdDb = -50.0f;
    if (thresholdDb == levelsThresholdDb)
        return;
    levelsThresholdDb = thresholdDb;
    openLevel = std::pow (10.0f, thresholdDb / 20.0f);
    closeLevel = std::pow (10.0f, (thresholdDb - settings.hysteresisDb) / 20.0f);
}

inline void noiseGate::stepState (Motion& m, float level, bool on) const noexcept
{
    // Chosen by index, not by a branch: a noisy level crosses the envelope at random.
    const float coefficients[2] { releaseCoef, attackCoef };
    m.envelope = (m.envelope - level) * coefficients[level > m.envelope ? 1 : 0] + level;
    float target;
    if (m.open)
    {
        target = 1.0f;
        if (closeLevel > m.envelope)
        {
            if (m.holdCounter-- <= 1)
            {
                m.open = false;
                target = floorGain;
            }
        }
        else
        {
            m.holdCounter = holdSamples;
        }
    }
    else if (m.envelope > openLevel)
    {
        m.open = true;
        m.holdCounter = holdSamples;
        target = 1.0f;
    }
    else
    {
        target = floorGain;
    }
    if (target > m.gateGain)
        m.gateGain = std::min (target, m.gateGain + rampUp);
    else if (target < m.gateGain)
        m.gateGain = std::max (target, m.gateGain * decayFactor);
    m.enable += std::clamp ((on ? 1.0f : 0.0f) - m.enable, -fadeStep, fadeStep);
}

float noiseGate::idleUpdate (int numSamples, bool on, float thresholdDb) noexcept
{
    updateLevels (thresholdDb);
    Motion m = motion;
    for (int i = 0; i < numSamples; ++i)
    {
        const Motion before = m;
        stepState (m, 0.0f, on);
        if (! std::isfinite (m.envelope))
            break;
        if (before == m)
            break;
    }
    keepMotion (m);
    last = (m.gateGain - 1.0f) * m.enable + 1.0f;
    return last;
}

void noiseGate::keepMotion (Motion m) noexcept
{
    if (! std::isfinite (m.envelope) || m.envelope < 1e-15f)
        m.envelope = 0.0f;
    motion = m;
    display = m.gateGain;
}

template <int N>
void noiseGate::runCurve (const float* const* channels, int numSamples, bool on) noexcept
{
    const float clip = settings.clipLevel;
    const float pole = sidechainPole;

    // The state in locals: the curve's stores could otherwise alias it, and every sample would
    // store and load it again.
    Motion m = motion;
    const float* in[N] {};
    float pastInput[N] {}, pastOutput[N] {};
    for (int c = 0; c < N; ++c)
    {
        in[c] = channels[c];
        pastInput[c] = previousInput[c];
        pastOutput[c] = previousOutput[c];
    }
    float* const curve = gainCurve.data();
    for (int i = 0; i < numSamples; ++i)
    {
        float level = 0.0f;
        for (int c = 0; c < N; ++c)
        {
            float x = in[c] != nullptr ? in[c][i] : 0.0f;
            if (! std::isfinite (x))
                x = 0.0f;
            x = std::clamp (x, -clip, clip);
            float y = pole * pastOutput[c] + (x - pastInput[c]);
            if (! std::isfinite (y))
                y = 0.0f;
            pastInput[c] = std::abs (x) < 1e-15f ? 0.0f : x;
            pastOutput[c] = std::abs (y) < 1e-15f ? 0.0f : y;
            level = std::max (level, std::abs (y));
        }
        stepState (m, level, on);
        curve[i] = (m.gateGain - 1.0f) * m.enable + 1.0f;
    }
    for (int c = 0; c < N; ++c)
    {
        previousInput[c] = pastInput[c];
        previousOutput[c] = pastOutput[c];
    }
    keepMotion (m);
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

    updateLevels (thresholdDb);
    if (n == 1)
        runCurve<1> (channels, numSamples, on);
    else
        runCurve<2> (channels, numSamples, on);
    last = gainCurve[static_cast<size_t> (numSamples - 1)];
    valid = numSamples;
    return last;
}
} // namespace meridian::dsp
