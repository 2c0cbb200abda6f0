#include "processor/AmpProcessor.h"

#include <cmath>

// The per-block chain: input clean-up and trim, tuner feed, cabinet, output trim, limiter,
// the host-bypass crossfade and the tuner mute. Audio thread only; allocates nothing.
namespace meridian
{
namespace
{
float gainOrZero (float dB) noexcept { return dB <= -100.0f ? 0.0f : std::pow (10.0f, dB / 20.0f); }

// A non-finite input sample would poison every filter state after it: treat it as silence.
void clearNonFinite (juce::AudioBuffer<float>& view) noexcept
{
    for (int c = 0; c < view.getNumChannels(); ++c)
    {
        auto* x = view.getWritePointer (c);
        for (int i = 0; i < view.getNumSamples(); ++i)
            if (! std::isfinite (x[i]))
                x[i] = 0.0f;
    }
}

void applyRamp (juce::AudioBuffer<float>& view, juce::SmoothedValue<float>& gain) noexcept
{
    const int n = view.getNumSamples();
    if (! gain.isSmoothing())
    {
        const float g = gain.getCurrentValue();
        if (g != 1.0f)
            view.applyGain (g);
        return;
    }
    const int channels = view.getNumChannels();
    for (int i = 0; i < n; ++i)
    {
        const float g = gain.getNextValue();
        for (int c = 0; c < channels; ++c)
            view.getWritePointer (c)[i] *= g;
    }
}
} // namespace

void AmpProcessor::processChain (juce::AudioBuffer<float>& view) noexcept
{
    for (auto& guard : parameterGuards)
        guard.repair();

    const int n = view.getNumSamples();
    const int channels = std::min (view.getNumChannels(), bypassDry.getNumChannels());
    if (n <= 0 || n > bypassDry.getNumSamples())
        return;

    clearNonFinite (view);
    for (int c = 0; c < channels; ++c)
        bypassDry.copyFrom (c, 0, view, c, 0, n);

    // Input stage.
    inTrimGain.setTargetValue (gainOrZero (pointers.inTrim->load (std::memory_order_relaxed)));
    applyRamp (view, inTrimGain);
    const float peak = view.getMagnitude (0, n);
    inputLevelDb.store (peak > 0.0f ? std::max (-90.0f, 20.0f * std::log10 (peak)) : -90.0f, std::memory_order_relaxed);

    if (ParameterPointers::isOn (pointers.stageSwitches[stageTuner]))
        tunerFeed.push (view.getReadPointer (0), n);

    runCabinet (view);

    // Output stage.
    outTrimGain.setTargetValue (gainOrZero (pointers.outTrim->load (std::memory_order_relaxed)));
    applyRamp (view, outTrimGain);
    runLimiter (view);

    // Host bypass: crossfade between the processed block and its dry input, delayed as the
    // processed signal is.
    if (limiterLatency.load (std::memory_order_relaxed) > 0)
        bypassDryLine.delay (bypassDry.getArrayOfWritePointers(), channels, n);
    const float bypassTarget = bypassParameter->get() ? 0.0f : 1.0f;
    if (bypassGain != bypassTarget || bypassTarget != 1.0f)
    {
        for (int i = 0; i < n; ++i)
        {
            bypassGain = bypassTarget > bypassGain ? std::min (bypassTarget, bypassGain + bypassStep)
                                                   : std::max (bypassTarget, bypassGain - bypassStep);
            for (int c = 0; c < channels; ++c)
            {
                auto* y = view.getWritePointer (c);
                y[i] = bypassGain * y[i] + (1.0f - bypassGain) * bypassDry.getSample (c, i);
            }
        }
    }

    // Tuner mute: a linear move over the block towards its target.
    const bool muting = ParameterPointers::isOn (pointers.stageSwitches[stageTuner])
                        && pointers.tunerMute->load (std::memory_order_relaxed) > 0.5f;
    const float muteTarget = muting ? 0.0f : 1.0f;
    if (tunerMuteGain != muteTarget || muteTarget != 1.0f)
    {
        for (int c = 0; c < view.getNumChannels(); ++c)
            view.applyGainRamp (c, 0, n, tunerMuteGain, muteTarget);
        tunerMuteGain = muteTarget;
    }
}

void AmpProcessor::runLimiter (juce::AudioBuffer<float>& view) noexcept
{
    // The limiter runs whether it is switched on or not, so the chain's latency stays the same;
    // switched off, its input delayed by the same latency is heard instead (15 ms fade).
    if (! limiter.isPrepared())
        return;
    const int n = view.getNumSamples();
    const int channels = std::min (view.getNumChannels(), limiterDry.getNumChannels());
    const float ceiling = pointers.limiterCeiling->load (std::memory_order_relaxed);
    if (! juce::approximatelyEqual (ceiling, limiterCeilingApplied))
    {
        limiter.setParameters (dsp::limiterSettingsForCeiling (ceiling));
        limiterCeilingApplied = ceiling;
    }

    for (int c = 0; c < channels; ++c)
        limiterDry.copyFrom (c, 0, view, c, 0, n);
    limiterDryLine.delay (limiterDry.getArrayOfWritePointers(), channels, n);
    limiter.process (view.getArrayOfWritePointers(), channels, n);

    auto& stage = stageGains[stageLimiter];
    const float target = pointers.stageOn (stageLimiter) ? 1.0f : 0.0f;
    if (stage.gain == 1.0f && target == 1.0f)
        return;
    for (int i = 0; i < n; ++i)
    {
        stage.gain = target > stage.gain ? std::min (target, stage.gain + stage.step) : std::max (target, stage.gain - stage.step);
        for (int c = 0; c < channels; ++c)
        {
            auto* y = view.getWritePointer (c);
            y[i] = stage.gain * y[i] + (1.0f - stage.gain) * limiterDry.getSample (c, i);
        }
    }
}

void AmpProcessor::runCabinet (juce::AudioBuffer<float>& view) noexcept
{
    // The cabinet fades in and out over 15 ms against its own input; a missing response
    // fades the cabinet's output to silence. The convolver itself adds no latency.
    const int n = view.getNumSamples();
    const int channels = view.getNumChannels();
    auto& stage = stageGains[stageCabinet];
    const float target = pointers.stageOn (stageCabinet) ? 1.0f : 0.0f;
    const float muteTarget = cabMissing.load (std::memory_order_relaxed) ? 0.0f : 1.0f;
    auto& convolver = cabinetSlot.convolver;
    if (! convolver.ready() || convolver.channels() != channels || channels > cabinetDry.getNumChannels())
        return;
    if (stage.gain == 0.0f && target == 0.0f)
        return;

    for (int c = 0; c < channels; ++c)
        cabinetDry.copyFrom (c, 0, view, c, 0, n);
    convolver.convolver().processBlock (view.getArrayOfWritePointers(), n);

    if (stage.gain == 1.0f && target == 1.0f && cabinetMuteGain == muteTarget && muteTarget == 1.0f)
        return;
    for (int i = 0; i < n; ++i)
    {
        stage.gain = target > stage.gain ? std::min (target, stage.gain + stage.step) : std::max (target, stage.gain - stage.step);
        cabinetMuteGain = muteTarget > cabinetMuteGain ? std::min (muteTarget, cabinetMuteGain + stage.step)
                                                       : std::max (muteTarget, cabinetMuteGain - stage.step);
        for (int c = 0; c < channels; ++c)
        {
            auto* y = view.getWritePointer (c);
            y[i] = stage.gain * cabinetMuteGain * y[i] + (1.0f - stage.gain) * cabinetDry.getSample (c, i);
        }
    }
}
} // namespace meridian
