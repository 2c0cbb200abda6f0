// Feeds arbitrary bytes to AmpProcessor::setStateInformation, then runs a block.
#include "processor/AmpProcessor.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Kept to the end of the process: JUCE must not shut down during static destruction.
    static const auto* juce = new juce::ScopedJuceInitialiser_GUI();
    (void) juce;
    static meridian::AmpProcessor* processor = []
    {
        auto* p = new meridian::AmpProcessor (meridian::vesperProduct());
        p->prepareToPlay (48000.0, 64);
        return p;
    }();

    processor->setStateInformation (data, static_cast<int> (size));

    juce::AudioBuffer<float> buffer (2, 64);
    for (int i = 0; i < 64; ++i)
        buffer.setSample (0, i, 0.5f), buffer.setSample (1, i, -0.5f);
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                std::abort();
    return 0;
}
