#pragma once

#include "dsp/effects/dynamics/GateLearner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace meridian::face
{
/** The overlay of a gate-learning run: "LEARN — STAY QUIET", the live level history and the
    threshold it would choose, then the result (the threshold in dB, "NOTHING HEARD" or
    "CANCELLED") for about ten seconds. Takes clicks only while shown: a click cancels a run
    or dismisses a result. Paints no background. Message thread. */
class LearnGlass : public juce::Component, public juce::Timer
{
public:
    explicit LearnGlass (GateLearner& gateLearner);
    ~LearnGlass() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    bool hitTest (int x, int y) override;
    void timerCallback() override;

    /** The y of a level in an area: −90 dB (and below) at the bottom, −10 dB at the top. */
    static float levelY (float levelDb, juce::Rectangle<float> area);
    /** The message font height: 39.1875, shrunk to fit the area, never below 26.125. */
    static float messageHeight (const juce::String& text, juce::Rectangle<float> area);

    bool isShown() const noexcept { return shown; }
    const juce::String& messageText() const noexcept { return message; }
    int countdownTicks() const noexcept { return countdown; }

    /** Margins inside the bounds: 0 here, 18 and 10 over the cockpit. */
    juce::Point<float> insets;
    std::function<void (bool)> onActiveChanged;

private:
    void begin();
    void showTake (GateLearner::Take take);
    void hide();
    juce::Rectangle<float> contentArea() const;

    GateLearner& learner;
    bool shown = false;
    juce::String message;
    bool heard = false;
    int countdown = 0;
};
} // namespace meridian::face
