/*
 * Hosts a real parameter tree inside a processor that handles no audio, MIDI, editor or saved
 * state. Tests pass in a layout, then reach the tree through the public member or read single
 * values with raw.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vesper::test
{
/** The smallest processor that owns a parameter state ("state") built from a layout, for
    code that reads or writes parameters without the whole amp. */
class ParameterHost : public juce::AudioProcessor
{
public:
    // The layout is moved into the tree, which registers its parameters with this processor. The
    // null argument means no undo manager.
    explicit ParameterHost (juce::AudioProcessorValueTreeState::ParameterLayout layout)
        : parameters (*this, nullptr, "state", std::move (layout))
    {
    }

    // Gives the value in the parameter's own units, not normalised to 0..1. The id must be in the
    // layout, since the pointer is dereferenced unchecked.
    float raw (const juce::String& id) const { return parameters.getRawParameterValue (id)->load(); }

    const juce::String getName() const override { return "host"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState parameters;
};
} // namespace vesper::test
