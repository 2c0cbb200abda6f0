#include "dsp/effects/dynamics/GateLearner.h"

#include "dsp/math/DspMath.h"
#include "resources/ParameterIds.h"

namespace meridian
{
GateLearner::GateLearner (juce::AudioProcessorValueTreeState& parameters, const std::atomic<float>& inputLevelDb)
    : inputLevel (inputLevelDb),
      gateOn (parameters.getParameter (ids::gateOn)),
      gateThreshold (parameters.getParameter (ids::gateThreshold))
{
    if (gateOn != nullptr)
        gateOnAttachment = std::make_unique<juce::ParameterAttachment> (*gateOn, [] (float) {});
    if (gateThreshold != nullptr)
        gateThresholdAttachment = std::make_unique<juce::ParameterAttachment> (*gateThreshold, [] (float) {});
    history.reserve (ticksPerRun);
}

GateLearner::~GateLearner()
{
    stopTimer();
}

void GateLearner::start()
{
    if (gateOn == nullptr || gateThreshold == nullptr)
        return;
    running = true;
    ticks = 0;
    loudestDb = -120.0f;
    history.clear();
    history.reserve (ticksPerRun);
    gateOnAtStart = gateOn->getValue();
    thresholdAtStart = gateThreshold->getValue();
    startTimer (1000 / 30);
    if (onStart)
        onStart();
}

void GateLearner::cancel()
{
    if (! running)
        return;
    finish ({ 2, -999.0f });
}

void GateLearner::finish (Take take)
{
    running = false;
    stopTimer();
    if (onDone)
        onDone (take);
}

void GateLearner::timerCallback()
{
    if (! running)
    {
        stopTimer();
        return;
    }
    if (! dsp::nearlyEqual (gateOn->getValue(), gateOnAtStart) || ! dsp::nearlyEqual (gateThreshold->getValue(), thresholdAtStart))
    {
        finish ({ 2, -999.0f });
        return;
    }

    ++ticks;
    const float level = inputLevel.load (std::memory_order_relaxed);
    if (history.size() < history.capacity())
        history.push_back (level);
    if (ticks > 15 && ticks <= 75) // the first half second and the last half are ignored
        loudestDb = std::max (loudestDb, level);
    if (ticks < ticksPerRun)
        return;

    if (loudestDb >= -75.0f)
    {
        const float threshold = juce::jlimit (lowestDb, highestDb, loudestDb + marginDb);
        gateThresholdAttachment->setValueAsCompleteGesture (threshold);
        gateOnAttachment->setValueAsCompleteGesture (1.0f);
        finish ({ 0, threshold });
    }
    else
    {
        finish ({ 1, -999.0f });
    }
}
} // namespace meridian
