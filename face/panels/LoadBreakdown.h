#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace meridian
{
class AmpProcessor;
}

namespace meridian::face
{
/** The DSP load panel: per stage the mean and worst load in percent of a block's duration, a
    twelve-second history of the total, the overrun count, RESET (worst, history, overruns) and
    COPY (the plain-text report). Reads the processor's load figures at 15 Hz without locks;
    a bad figure draws clamped. Message thread; the processor outlives the panel. */
class LoadBreakdown : public juce::Component, private juce::Timer
{
public:
    explicit LoadBreakdown (AmpProcessor& processor);
    ~LoadBreakdown() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;

    /** Where COPY puts the report; the system clipboard unless a test replaces it. */
    std::function<void (const juce::String&)> copyText = [] (const juce::String& report) { juce::SystemClipboard::copyTextToClipboard (report); };

    /** Ticks left during which the copy button reads "COPIED". */
    int copiedTicks() const noexcept { return copiedCountdown; }
    /** The timer's work, reachable by tests without waiting. */
    void tick();

private:
    void timerCallback() override { tick(); }
    void drawButton (juce::Graphics& g, int x, int y, const juce::String& word, bool active) const;
    juce::Colour rowColour (int slot) const;

    AmpProcessor* processor;
    juce::Colour titleColour;
    juce::Colour textColour;
    juce::Colour faintColour;
    int copiedCountdown = 0;
};
} // namespace meridian::face
