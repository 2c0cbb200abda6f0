#pragma once

#include "face/widgets/OneShotTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace meridian::face
{
/** The face's engraved caption: a label and a value in the face typeface, optional etch and glow
    edges, a pressed look, a short flash towards white and an orange dot. Clicks, double-clicks,
    vertical drags (from 4 pixels on) and wheel steps go to the owner; without onAdjust the wheel
    goes on to the parent. Empty parts draw nothing; squeezeToFit compresses only wider text. */
class Legend : public juce::Component
{
public:
    explicit Legend (float fontSizePx);

    struct Layout
    {
        juce::String labelText;
        juce::String valueText;
        juce::Font labelFont;
        juce::Font valueFont;
        float labelWidth = 0.0f;
        float valueWidth = 0.0f;
        float gap = 0.0f;
        float total = 0.0f;
    };

    Layout layout() const;

    /** Lights the legend for 110 ms and repaints 120 ms later (safely, should it be gone by then). */
    void flash();
    /** The delay of the repaint that ends a flash while it is due, else 0. */
    int flashRepaintDueMs() const noexcept { return flashEnd.isTimerRunning() ? flashEnd.getTimerInterval() : 0; }

    static constexpr float flashMs = 110.0f;
    static constexpr int flashRepaintMs = 120;
    static constexpr int dragThresholdPx = 4;
    static constexpr float wheelUnits = 40.0f;

    juce::Colour labelColour { 0xffc9b8f5u };
    juce::Colour valueColour { 0xffece9f6u };
    juce::Colour glowColour;
    juce::Colour etchColour;
    float thickness = 0.0f;
    bool upperCase = true;
    bool alignLeft = false;
    bool squeezeToFit = false;
    std::function<void()> onClick;
    std::function<void()> onDoubleClick;
    std::function<void()> onGestureStart;
    std::function<void()> onGestureEnd;
    std::function<void (float)> onAdjust;
    std::function<void (bool)> onHover;
    float fontSize;
    juce::String label;
    juce::String value;
    bool dot = false;

    /** The high-resolution millisecond clock the flash is timed by; tests may replace it. */
    std::function<double()> clock = [] { return juce::Time::getMillisecondCounterHiRes(); };

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;

    bool isDragging() const noexcept { return dragging; }

private:
    OneShotTimer flashEnd; // the repaint that ends a flash

    struct Look
    {
        bool pressed = false;
        bool flashing = false;
        bool glowing = false;
        juce::Colour glow;
    };
    void paintPart (juce::Graphics& g, const Look& look, const juce::String& text, const juce::Font& font,
                    juce::Colour colour, juce::Rectangle<float> rect) const;

    bool dragging = false;
    int lastScreenY = 0;
    double flashUntil = 0.0;
};
} // namespace meridian::face
