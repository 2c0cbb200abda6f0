#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace meridian::face
{
/** The face's fader: a dark groove, a scale of ticks beside it and an art cap riding on it.
    Vertical by default (1 at the top); laid horizontally it draws the vertical layout turned a
    quarter (1 at the right). A fader with no travel ignores the mouse and draws one tick, as
    does a tickCount of 0; non-finite values are ignored. */
class ColumnFader : public juce::Component
{
public:
    explicit ColumnFader (const juce::Image& art);

    float capWidth = 0.0f;       // 0: across - 8
    float capHeightScale = 1.0f; // below 1 flattens the cap, and the margin follows it
    float scale = 1.0f;          // unit of the groove and tick sizes
    juce::Colour glowColour { 0x00000000 };
    int tickCount = 10; // tickCount + 1 ticks; -1 draws none
    int highlightedTick = 5;

    std::function<void()> onGestureStart;
    std::function<void()> onGestureEnd;
    std::function<void (float)> onChange;
    std::function<void (bool)> onHover;
    std::function<void()> onPopup;

    float defaultValue = 0.5f;

    const juce::Image& art;

    /** Quiet setter for the parameter attachment: repaints, no callback. */
    void setValue (float proportion);
    float getValue() const noexcept { return value; }

    bool horizontal = false;

    /** The fader's own (vertical) layout, in units along and across it. */
    struct Layout
    {
        float along = 0.0f, across = 0.0f;
        float capWidth = 0.0f;
        float margin = 0.0f;
        float lowerEnd = 0.0f; // t: where proportion 0 sits
        float travel = 0.0f;   // T: never negative
        juce::Point<float> capCentre;
        float tickY (int index, int count) const noexcept;
    };
    Layout layout() const;

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

private:
    float alongPosition (const juce::MouseEvent& e) const;
    void store (float proportion);

    float value = 0.5f;
    float dragStartValue = 0.5f;
    bool dragging = false;
};
} // namespace meridian::face
