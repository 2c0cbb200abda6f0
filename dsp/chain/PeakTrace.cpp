#include "dsp/chain/PeakTrace.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace meridian::dsp
{
void PeakTrace::prepare (double sampleRate) noexcept
{
    const int samples = sampleRate > 0.0 ? std::max (1, static_cast<int> (std::lround (0.01 * sampleRate))) : defaultPeriod;
    period.store (samples, std::memory_order_relaxed);
    samplesInPeriod = 0;
    runningPeak = 0.0f;
    wasOn = false;
}

void PeakTrace::push (const float* const* channels, int width, int numSamples, bool isOn) noexcept
{
    const int length = period.load (std::memory_order_relaxed);
    wasOn = wasOn || isOn;
    int done = 0;
    while (done < numSamples)
    {
        const int step = std::min (numSamples - done, length - samplesInPeriod);
        for (int c = 0; c < width; ++c)
        {
            const auto range = juce::FloatVectorOperations::findMinAndMax (channels[c] + done, step);
            runningPeak = std::max ({ runningPeak, std::abs (range.getStart()), std::abs (range.getEnd()) });
        }
        done += step;
        samplesInPeriod += step;
        if (samplesInPeriod >= length)
        {
            ring.push ({ runningPeak }, wasOn);
            samplesInPeriod = 0;
            runningPeak = 0.0f;
            wasOn = isOn;
        }
    }
}
} // namespace meridian::dsp
