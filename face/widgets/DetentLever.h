#pragma once

#include "face/widgets/Spring.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace meridian::face
{
/** The base of levers that rest in a few detents: it owns the detent index, the spring that
    carries the drawn lever (detent units) to its target, one detent per wheel event, and the
    60 Hz timer that runs only while the spring moves. Derived classes give the geometry, the
    dragging and the painting; they set spring.target (and spring.value while dragging) and
    start the timer at 60 Hz to let the lever settle. Defaults are the cockpit lever's: four
    detents, stiffness 260, damping 22. Message thread only. */
class DetentLever : public juce::Component, public juce::Timer
{
public:
    DetentLever();

    std::function<void (int)> onDetent;
    std::function<void()> onRelease;
    std::function<void (float)> onMove;

    int detentCount = 4;
    int detent = 0;
    bool grabbed = false;
    float grabOffset = 0.0f; // pixels between the pointer and the lever while grabbed
    /** value is the drawn position in detent units; it equals detent at rest. */
    Spring spring;

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel) override;

    /** The pixel coordinate of a position (detent units) along the lever's travel. */
    virtual float yForPosition (float position) const = 0;
    /** The position (detent units, clamped to the lever's range) under a pixel coordinate. */
    virtual float positionForY (float y) const = 0;

    /** One spring step of 1/60 s; stops the timer once settled, then repaints and calls onMove. */
    void timerCallback() override;
};
} // namespace meridian::face
