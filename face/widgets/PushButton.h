#pragma once

#include "face/widgets/KeptLook.h"
#include "face/widgets/Spring.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace meridian::face
{
/** The face's round lit push button: toggles `lit` or calls onClick once per click. Its cap and light
    follow two damped springs, stepped by a 60 Hz timer that runs only while one of them moves.
    A release outside the button cancels the click; a disabled button ignores presses. */
class PushButton : public juce::Component, public juce::Timer
{
public:
    explicit PushButton (const juce::String& buttonName);

    /** Sets the on state from outside (a parameter changed elsewhere); springs move, no callback but onHover. */
    void setLit (bool shouldBeLit);

    /** Rest targets: a lit button stays half pressed in. */
    static constexpr float litPress = 0.45f;

    juce::String name;
    bool toggles = true;
    std::function<void (juce::Graphics&, juce::Rectangle<float>, bool, float)> painter;
    std::function<void (bool)> onToggle;
    std::function<void()> onClick;
    std::function<void()> onPopup;
    std::function<void (bool)> onHover;

    bool lit = false;
    bool pressed = false;
    Spring pressSpring { 0.0f, 0.0f, 0.0f, 1800.0f, 46.0f };
    Spring glowSpring { 0.0f, 0.0f, 0.0f, 600.0f, 50.0f };

    float press() const noexcept { return pressSpring.value; }
    float glow() const noexcept { return glowSpring.value; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void enablementChanged() override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    /** Whether the pointer is over the button; tests may replace it, the mouse is asked otherwise. */
    std::function<bool()> isHovered;

private:
    void setRestTargets();
    bool hovered() const;
    void reportHover();

    KeptLook look; // over the sky a button repaints with its every frame
};
} // namespace meridian::face
