// What the cockpit's sky hears of the guitar, asked of a real processor.
#include "processor/AmpProcessor.h"
#include "processor/edition/LitByGuitar.h"
#include "processor/edition/Product.h"
#include "vesper/VesperEditor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace meridian;
using meridian::vesper::VesperEditor;

struct HearGuitar : ::testing::Test
{
    std::atomic<bool>& lit = *viewLitByGuitar (vesperProduct());
    const bool litBefore = lit.load();
    AmpProcessor processor { vesperProduct() };
    double phase = 0.0;

    void SetUp() override { processor.prepareToPlay (48000.0, 256); }
    void TearDown() override { lit = litBefore; }

    /** One block of a 220 Hz tone of the given peak on every channel (0: silence). */
    void play (float peak)
    {
        juce::AudioBuffer<float> buffer (std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), 256);
        for (int i = 0; i < buffer.getNumSamples(); ++i, phase += 2.0 * juce::MathConstants<double>::pi * 220.0 / 48000.0)
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.setSample (c, i, peak * (float) std::sin (phase));
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }
};

TEST_F (HearGuitar, TakesTheLoudestHeardThenFallsBackToTheInputPeak)
{
    lit = true;
    play (0.5f);
    play (0.1f);
    const auto first = VesperEditor::hearGuitar (processor);
    EXPECT_NEAR (first.level, 0.5f, 0.01f); // the maximum over both blocks
    EXPECT_GE (first.brightness, 0.0f);
    const auto second = VesperEditor::hearGuitar (processor);
    EXPECT_NEAR (second.level, 0.1f, 0.005f); // nothing new: the last block's input peak
    EXPECT_EQ (second.brightness, 1.0f);
}

TEST_F (HearGuitar, UnlitItHearsTheInputPeakAndSilenceAsNothing)
{
    lit = false;
    struct Case
    {
        float peak, level;
    };
    for (const auto c : { Case { 0.25f, 0.25f }, Case { 0.0f, 0.0f }, Case { 1.0e-6f, 0.0f } }) // the last is below -90 dB
    {
        SCOPED_TRACE (c.peak);
        play (c.peak);
        const auto heard = VesperEditor::hearGuitar (processor);
        EXPECT_NEAR (heard.level, c.level, 0.005f);
        EXPECT_EQ (heard.brightness, 1.0f);
    }
}
} // namespace
