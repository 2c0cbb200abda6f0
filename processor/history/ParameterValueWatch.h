#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace meridian
{
/** Tells whether any of a processor's parameters changed value since the last look: values a
    host or the audio thread set that have not reached the state tree yet. Message thread. */
class ParameterValueWatch
{
public:
    explicit ParameterValueWatch (juce::AudioProcessor& processor);

    /** True when a value differs from the last call's (or the parameter count changed). */
    [[nodiscard]] bool moved();

private:
    juce::AudioProcessor& processor;
    std::vector<float> lastValues;
};
} // namespace meridian
