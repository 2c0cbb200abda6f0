#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace meridian::face
{
/** A peak-hold indicator for a value 0..1: it holds a peak for the hold time, then fades it
    linearly over the fade time, never showing less than the current value. Drawn from art
    faded by opacity or, without art, as a glowing round lamp of dotSize. It polls at 30 Hz and
    repaints only past a change of 0.01, or when it goes dark or lights from dark. Lets clicks
    through. An empty source, or a value that is not a number, reads as 0. */
class Lamp : public juce::Component, public juce::Timer
{
public:
    Lamp (const juce::Image& art, std::function<float()> level, double holdMs, double fadeMs);
    ~Lamp() override;

    float dotSize = 0.0f;
    juce::Colour colour { 0x00000000 };
    const juce::Image& art;
    std::function<float()> level;
    /** Milliseconds; juce::Time::getMillisecondCounterHiRes when empty (tests inject their own). */
    std::function<double()> clock;

    float shownValue() const noexcept { return shown; }
    /** Repaints the timer asked for since construction. */
    int repaintsAsked() const noexcept { return repaints; }

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

private:
    double holdMs;
    double fadeMs;
    float peak = 0.0f;
    float shown = 0.0f;
    double peakTimeMs = 0.0;
    int repaints = 0;
};
} // namespace meridian::face
