/*
 * Measures what the knob, button, legend and emblem cost to paint at fixed sizes, and counts the
 * timer callbacks their springs need to come to rest. Mouse handlers get synthetic events and
 * timer callbacks are run by hand, so nothing waits for a message loop. The order of steps
 * matters: a control is settled before its lit or hovered look is painted, and the last click on
 * the button relies on the first having switched it on. Paint times go into the caller's
 * ControlTimings, while the tick counts are printed together at the end.
 */
#pragma once

#include "bench/detail/ControlTimings.h"
#include "face/art/ArtFiles.h"
#include "face/widgets/ArtKnob.h"
#include "face/widgets/Emblem.h"
#include "face/widgets/Legend.h"
#include "face/widgets/PushButton.h"
#include "face/widgets/RoundButtonLook.h"

#include <cstdio>

namespace meridian::bench
{
namespace detail
{
/** The generated knob sprite: VESPER_ART_DIR first, else the build tree beside the bench. */
inline juce::Image benchKnobArt()
{
    // The lookup may return a file that does not exist, so existence is tested here before turning
    // to the build tree.
    auto file = face::findArtFile ("VesperAmp", "knob-tone.webp", "VESPER_ART_DIR");
    if (! file.existsAsFile())
        file = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                   .getParentDirectory()
                   .getChildFile ("Factory/Faces/VesperAmp/knob-tone.webp");
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return {};
    return face::decodeArt (bytes.getData(), bytes.getSize(), file.getFileName());
}

/** Ticks a spring-driven control's timer until it stops (at most 10 s of ticks); the tick count. */
inline int ticksToSettle (juce::Timer& timer)
{
    // The cap of 600 matches 10 s at 60 ticks a second and keeps a spring that never rests from
    // hanging the bench. A result of 600 can therefore mean "not settled", and a timer that was
    // not running gives 0.
    int ticks = 0;
    while (timer.isTimerRunning() && ticks < 600)
    {
        timer.timerCallback();
        ++ticks;
    }
    return ticks;
}

inline juce::MouseEvent benchMouse (juce::Component& component, juce::Point<float> at)
{
    // One instant serves as both event time and press time, and the same point as position and
    // press position, so the event reads as a single click without a drag.
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, at, now, 1, false);
}
} // namespace detail

/** Paints of the knob, buttons, legend and emblem, and their springs' settling times. */
inline void benchKnobsAndButtons (ControlTimings& timings)
{
    // The knobs take their image by pointer, so both images are declared ahead of them and outlive
    // them.
    const juce::Image noArt;
    const auto knobArt = detail::benchKnobArt();
    if (! knobArt.isValid())
        std::printf ("knob art: none found, the knob with art is drawn with its fallback\n");

    face::ArtKnob knob (&knobArt, 0.35f, 0.85f, 0.14f);
    knob.setBounds (0, 0, 64, 64);
    knob.setValue (0.7f);
    timings.measure ("knob (art)", knob);
    face::ArtKnob plainKnob (&noArt, 0.35f, 0.85f, 0.14f);
    plainKnob.setBounds (0, 0, 64, 64);
    plainKnob.setValue (0.7f);
    timings.measure ("knob (no art)", plainKnob);

    face::PushButton button ("BYPASS");
    button.setBounds (0, 0, 40, 40);
    timings.measure ("button (dark)", button);
    // Press and release both fall on the centre of the 40 x 40 button, which makes a complete
    // click.
    button.mouseDown (detail::benchMouse (button, { 20, 20 }));
    button.mouseUp (detail::benchMouse (button, { 20, 20 }));
    const int clickTicks = detail::ticksToSettle (button);
    timings.measure ("button (lit)", button);
    face::PushButton wide ("TAP");
    wide.setBounds (0, 0, 120, 30);
    wide.painter = [] (juce::Graphics& g, juce::Rectangle<float> area, bool, float light) {
        face::drawRoundButtonWide (g, area, 0.45f, light);
    };
    wide.setLit (true);
    detail::ticksToSettle (wide);
    timings.measure ("button (wide, lit)", wide);

    face::Legend legend (21.2265625f);
    legend.setBounds (0, 0, 220, 28);
    legend.label = "Delay";
    legend.value = "1/8 dotted";
    legend.dot = true;
    legend.etchColour = juce::Colour (0x80000000u);
    timings.measure ("legend", legend);
    // Half the former width with the same text, so that the squeezing has work to do.
    legend.setSize (110, 28);
    legend.squeezeToFit = true;
    timings.measure ("legend (squeezed)", legend);

    face::Emblem emblem;
    emblem.setBounds (0, 0, 120, 124);
    emblem.logoArea = { 10, 10, 100, 102 };
    emblem.hitArea.addEllipse (5, 5, 110, 112);
    emblem.mouseEnter (detail::benchMouse (emblem, { 60, 60 }));
    const int hoverTicks = detail::ticksToSettle (emblem);
    timings.measure ("emblem (tint)", emblem);
    // Changed while the emblem is still hovered and settled, so both emblem rows are painted at
    // the same spring position.
    emblem.lampColour = juce::Colour (0xff9778ffu);
    timings.measure ("emblem (lamp)", emblem);
    emblem.mouseExit (detail::benchMouse (emblem, { 60, 60 }));
    const int fadeTicks = detail::ticksToSettle (emblem);

    button.mouseDown (detail::benchMouse (button, { 20, 20 }));
    button.mouseUp (detail::benchMouse (button, { 20, 20 }));
    const int offTicks = detail::ticksToSettle (button);
    std::printf ("spring settle, button on (press 0.45, light 1): %d ticks\n", clickTicks);
    std::printf ("spring settle, button off:                      %d ticks\n", offTicks);
    std::printf ("spring settle, emblem light in / out:           %d / %d ticks\n", hoverTicks, fadeTicks);
}
} // namespace meridian::bench
