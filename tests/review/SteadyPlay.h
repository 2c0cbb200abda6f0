#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace meridian
{
class AmpProcessor;
}

namespace meridian::review
{
/** Plays the processor and moves the face's restless parts by hand, on the message thread and
    on a clock of its own, so that two runs of the review draw the same pixels. `hold` takes the
    lamps, meters and monitor off their timers and puts them, and the legends' flashes, on the
    review's clock; `play` runs a plucked string block by block and after each block ticks the
    tuner and what `hold` took over; `settle` brings springs to rest, pins the CPU and load
    figures and runs the editor's own tick once, when it has one, to show them. A step that plays and then renders should do both in one message-thread task, so
    that no timer of the framework runs between them. */
class SteadyPlay
{
public:
    SteadyPlay (AmpProcessor& processor, juce::Component& editor);

    /** Again after anything that starts a held part's timer (the monitor's view). */
    void hold();
    /** `seconds` of an A string (or `hz`), plucked every two seconds. */
    void play (double seconds, double hz = 110.0);
    /** One block of silence, ticking nothing. */
    void rest();
    void settle();

private:
    template <typename Visit>
    void forEachPart (juce::Component& root, Visit&& visit);
    void tickHeld();
    /** A silent block with the processor's channel count. */
    juce::AudioBuffer<float>& clearedBlock();

    AmpProcessor& processor;
    juce::Component& editor;
    // Far from the framework's millisecond counter, so that the tuner's histories never mix
    // entries of the two clocks.
    double clockMs = 2147483648.0;
    double phase = 0.0;
    int sample = 0;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};
} // namespace meridian::review
