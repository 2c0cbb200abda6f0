#pragma once

#include "processor/AmpProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdlib>

namespace vesper::fuzz
{
/** The one processor of a fuzz target (stereo, 48 kHz, 64-sample blocks), made on first use and
    kept to the end of the process: JUCE must not shut down during static destruction. */
class FuzzedProcessor
{
public:
    [[nodiscard]] static meridian::AmpProcessor& get()
    {
        static const auto* juce = new juce::ScopedJuceInitialiser_GUI();
        (void) juce;
        static meridian::AmpProcessor* processor = []
        {
            auto* p = new meridian::AmpProcessor (meridian::vesperProduct());
            p->prepareToPlay (48000.0, 64);
            return p;
        }();
        return *processor;
    }

    /** Runs one block of a steady input and aborts when anything that comes out is not finite. */
    static void runFiniteBlock (meridian::AmpProcessor& processor)
    {
        juce::AudioBuffer<float> buffer (2, 64);
        for (int i = 0; i < 64; ++i)
            buffer.setSample (0, i, 0.5f), buffer.setSample (1, i, -0.5f);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                if (! std::isfinite (buffer.getSample (c, i)))
                    std::abort();
    }
};
} // namespace vesper::fuzz
