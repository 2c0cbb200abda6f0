#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace meridian::face
{
/** The face's rotary knob: an art picture whose opaque part fills the widget's centred square (a dark
    disc when the image is empty) under a violet-glowing pointer turning through 270 degrees.
    Drags, the wheel, the arrow keys and a double-click reset move an unsnapped position that the
    optional snap turns into the value; NaN or infinite values from outside are ignored. */
class ArtKnob : public juce::Component
{
public:
    /** art must outlive the knob; the pointer ends and width are fractions of the knob's radius. */
    ArtKnob (const juce::Image* artImage, float pointerInnerEnd, float pointerOuterEnd, float pointerBarWidth);

    /** Sets the value from outside (clamped, no callback); repaints only on a change of 0.000001 or more. */
    void setValue (float newValue);

    /** Screen pixels a drag takes to sweep the whole range, plain and with Shift. */
    static constexpr float dragRange = 280.0f;
    static constexpr float fineDragRange = 1400.0f;
    /** Value moved per unit of wheel delta; an arrow key moves one wheel notch of arrowDelta. */
    static constexpr float wheelStep = 0.12f;
    static constexpr float arrowDelta = 0.1f;

    std::function<void()> onGestureStart;
    std::function<void()> onGestureEnd;
    std::function<void (float)> onChange;
    std::function<void()> onPopup;
    std::function<float (float)> snap;
    float defaultValue = 0.5f;
    std::function<void (bool)> onHover;

    const juce::Image* art;
    float pointerInner;
    float pointerOuter;
    float pointerWidth;

    float value = 0.5f;
    float dragStartValue = 0.0f;
    float rawValue = 0.5f;
    float drawnValue = -1.0f;
    int dragStartY = 0;
    bool dragging = false;

    /** The pointer's angle in degrees clockwise from straight up for a value. */
    static float pointerDegrees (float v) noexcept { return v * 270.0f - 135.0f; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;

private:
    float snapped (float position) const;
    void applyRawValue();
    void step (float amount);
    void paintBody (juce::Graphics& g, juce::Rectangle<float> square) const;
    void paintPointer (juce::Graphics& g, juce::Rectangle<float> square);
};
} // namespace meridian::face
