#include "processor/AmpProcessor.h"
#include "resources/ParameterIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace meridian;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 480;

float peakOf (const dsp::SpectrumFeed& feed)
{
    float peak = 0.0f;
    for (int i = 0; i < feed.snapshotSize.load(); ++i)
        peak = std::max (peak, std::abs (feed.snapshot[static_cast<std::size_t> (i)]));
    return peak;
}
} // namespace

// The monitor's dry spectrum is the amp's input and its wet one the amp's output: with 20 dB
// between them the two snapshots must differ by that much, as the shape taps do.
TEST (ProcessorMonitorTaps, TheDrySpectrumFeedHoldsTheAmpsInputAndTheWetOneItsOutput)
{
    AmpProcessor p { vesperProduct() };
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (p.setBusesLayout (layout));
    auto* cab = p.parameterState().getParameter (ids::cabOn);
    cab->setValueNotifyingHost (cab->convertTo0to1 (0.0f));
    p.prepareToPlay (rate, block);
    auto& amp = p.ampStage();
    amp.inputGain = 10.0f;

    juce::AudioBuffer<float> buffer (1, block);
    juce::MidiBuffer midi;
    double phase = 0.0;
    for (int b = 0; b < 50; ++b)
    {
        for (int i = 0; i < block; ++i, phase += 2.0 * juce::MathConstants<double>::pi * 150.0 / rate)
            buffer.setSample (0, i, 0.05f * static_cast<float> (std::sin (phase)));
        p.processBlock (buffer, midi);
    }
    ASSERT_TRUE (amp.spectrumBefore.ready.load());
    ASSERT_TRUE (amp.spectrumAfter.ready.load());
    EXPECT_NEAR (peakOf (amp.spectrumBefore), 0.05f, 0.002f);
    EXPECT_NEAR (peakOf (amp.spectrumAfter), 0.5f, 0.05f);
}
