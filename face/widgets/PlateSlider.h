#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace meridian::face
{
/** The face's horizontal slider: a groove, a glowing fill up to the cap, detent ticks when it
    has two or more steps, and an art plate as the cap. It holds a proportion 0..1; a stepped
    slider reports detent indices through onStep and never calls onChange. A slider of 52 units
    or less has no track: it ignores the mouse and draws only the selected tick. Non-finite
    values are ignored. */
class PlateSlider : public juce::Component
{
public:
    PlateSlider (const juce::Image& art, juce::Colour fillFrom, juce::Colour accent, int steps);

    float capAngle = juce::MathConstants<float>::halfPi; // radians
    float capWidth = 0.0f;                               // 0: height - 4
    juce::Colour glowColour { 0x00000000 };

    std::function<void()> onGestureStart;
    std::function<void()> onGestureEnd;
    std::function<void (float)> onChange;
    std::function<void (int)> onStep;
    std::function<void (bool)> onHover;
    std::function<void()> onPopup;

    float defaultValue = 0.0f;

    const juce::Image& art;
    juce::Colour fillFrom;
    juce::Colour accent;
    int steps;

    /** Quiet setter for the parameter attachment: repaints, no callback. */
    void setValue (float proportion);
    /** The mouse's setter: onChange when continuous, onStep on a new detent when stepped. */
    void setProportion (float proportion);
    float getValue() const noexcept { return value; }

    /** Track length in units: max(width - 52, 0). */
    float trackLength() const noexcept;
    float capX() const noexcept { return trackStart + value * trackLength(); }

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

private:
    static constexpr float trackStart = 26.0f;
    static constexpr float capSnap = 16.0f; // a press this close to the cap does not jump

    bool isStepped() const noexcept { return steps >= 2; }
    int selectedIndex() const noexcept { return juce::roundToInt ((float) (steps - 1) * value); }

    float value = 0.0f;
    float dragStartValue = 0.0f;
    bool dragging = false;
};
} // namespace meridian::face
