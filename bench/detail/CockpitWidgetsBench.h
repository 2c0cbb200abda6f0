/*
 * Measures the cockpit's lever, guard button and background picture without opening a window.
 * Widgets are driven by hand: made-up mouse events start a movement, and direct calls to their
 * timer callbacks carry it through, so each state can be painted and its ticks counted without
 * waiting. The order of the steps matters, because each timing is taken in the state the previous
 * click or tick left behind. The picture is then painted in three ways per scale: with its cache
 * rebuilt, with the cache warm, and its live layer alone.
 */
#pragma once

#include "bench/detail/ControlTimings.h"
#include "face/art/CockpitArt.h"
#include "face/console/ChannelSection.h"
#include "resources/CockpitLayout.h"
#include "vesper/Cockpit.h"
#include "vesper/GuardButton.h"
#include "vesper/Lever.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace meridian::bench
{
namespace cockpitWidgets
{
/** The art set as the editor loads it: VESPER_ART_DIR, else the build tree's Factory folder. */
inline face::CockpitArt art()
{
    // A value set by the user wins. An empty one counts as unset and is replaced, which is why
    // setenv is told to overwrite. This changes the environment of the whole process and has to
    // come before the load below.
    if (juce::SystemStats::getEnvironmentVariable ("VESPER_ART_DIR", {}).isEmpty())
    {
        const auto built = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                               .getParentDirectory()
                               .getChildFile ("Factory/Faces/VesperAmp");
        ::setenv ("VESPER_ART_DIR", built.getFullPathName().toRawUTF8(), 1);
    }
    return face::CockpitArt::load();
}

inline double bestMs (int rounds, const std::function<void()>& work)
{
    // Takes the fastest round instead of the median, so a round interrupted by the system does not
    // count. With no rounds the start value of 1e12 would come back.
    double best = 1e12;
    for (int i = 0; i < rounds; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min (best, std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

template <typename Animated>
int ticksToSettle (Animated& control)
{
    // Calls the timer callback directly, so an animation runs at full speed instead of in real
    // time. It relies on the control stopping its own timer when it comes to rest; the cap of 600
    // ends the loop if it doesn't, and then 600 is what gets printed.
    int ticks = 0;
    while (control.isTimerRunning() && ticks < 600)
    {
        control.timerCallback();
        ++ticks;
    }
    return ticks;
}

inline juce::MouseEvent mouse (juce::Component& component, juce::Point<float> at)
{
    // Builds a single left click that has not been dragged: the position and the mouse-down
    // position are equal, as are the two times. The point is in the component's own coordinates.
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, at, now, 1, false);
}

/** Three tone knobs with 40-point curves, a switch label and a caption, as a channel face gives them. */
inline face::FaceLayout channelFace()
{
    face::FaceLayout layout;
    layout.knobScale = 0.85f;
    for (int i = 0; i < 3; ++i)
    {
        face::KnobPlace place;
        // Centres lie 149.2 apart, at x = 1063, 1212.2 and 1361.4, in the picture's design
        // coordinates.
        place.knob = juce::Rectangle<float> (127.51f, 127.51f).withCentre ({ 1063.0f + 149.2f * (float) i, 470.0f });
        place.label = { place.knob.getCentreX() - 40.0f, 540.0f, 80.0f, 20.0f };
        // Values stay between 0.1 and 0.9. The factor i + 1 makes the second and third waves two
        // and three times as fast, so the three curves differ.
        for (int k = 0; k < 40; ++k)
            place.curve.push_back (0.5f + 0.4f * std::sin ((float) k * 0.15f * (float) (i + 1)));
        layout.knobPlaces.push_back (place);
    }
    face::SwitchPlace bright;
    bright.label = { 1040.0f, 600.0f, 60.0f, 20.0f };
    bright.text = "BRIGHT";
    layout.switchPlaces.push_back (bright);
    layout.captions.push_back ({ { 1180.0f, 600.0f, 160.0f, 20.0f }, "VOICE" });
    return layout;
}

inline void paintAt (juce::Component& component, juce::Image& target, float scale)
{
    // Calls paint directly, so child components are not drawn and the origin is the component's
    // own corner. A new Graphics each time keeps the scale from building up over the rounds.
    juce::Graphics g (target);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paint (g);
}
} // namespace cockpitWidgets

/** The cockpit's lever, guard button and picture: paints at scale 1 and 2, the springs' settling
    ticks, the picture's cache build per scale, a warm picture paint and its live layer alone. */
inline void benchCockpitWidgets()
{
    using namespace cockpitWidgets;
    const auto withArt = art();
    // Left without images, to time the fallback drawing next to the art.
    const face::CockpitArt noArt;
    if (! withArt.images[0].isValid())
        std::printf ("cockpit art: none found, the widgets and picture are drawn with their fallbacks\n");
    ControlTimings timings;

    vesper::Lever lever (withArt);
    lever.setBounds (cockpit::leverFrame.toNearestInt());
    lever.placeAt (1);
    timings.measure ("cockpit lever (art)", lever);
    vesper::Lever plainLever (noArt);
    plainLever.setBounds (cockpit::leverFrame.toNearestInt());
    plainLever.placeAt (1);
    timings.measure ("cockpit lever (no art)", plainLever);
    // Back to position 0, so the click below has the full way to travel. It lands three detent
    // steps under the first one, and the ticks until the spring rests are counted.
    lever.placeAt (0);
    lever.mouseDown (mouse (lever, { 200.0f, vesper::Lever::firstY + 3.0f * vesper::Lever::detentStep }));
    const int leverTicks = ticksToSettle (lever);

    vesper::GuardButton guard (withArt);
    guard.setBounds (cockpit::turboFrame.toNearestInt());
    timings.measure ("guard button (closed)", guard);
    // The first click starts the cover opening. One tick by hand then puts it in the middle of its
    // fade, so that state can be timed.
    guard.mouseDown (mouse (guard, { 80.0f, 150.0f }));
    guard.timerCallback();
    timings.measure ("guard button (fading)", guard);
    // The added 1 is the tick already spent on the fading state above.
    const int openTicks = ticksToSettle (guard) + 1;
    timings.measure ("guard button (open)", guard);
    // With the cover open, the same click now throws the switch.
    guard.mouseDown (mouse (guard, { 80.0f, 150.0f }));
    const int throwTicks = ticksToSettle (guard);
    timings.measure ("guard button (on)", guard);
    std::printf ("spring settle, lever 0 -> 3 (name click):         %d ticks\n", leverTicks);
    std::printf ("spring settle, guard cover / switch:              %d / %d ticks\n", openTicks, throwTicks);

    vesper::Cockpit picture (withArt);
    picture.setBounds (0, 0, face::Picture::designWidth, face::Picture::designHeight);
    picture.setNames ("TOLLAND ROOK", "VESPER AMP");
    picture.setHistory (true, false, 2);
    auto layout = channelFace();
    for (const float scale : { 1.0f, 2.0f })
    {
        juce::Image target (juce::Image::RGB, juce::roundToInt (1672 * scale), juce::roundToInt (941 * scale), true,
                            juce::SoftwareImageType());
        std::printf ("cockpit picture cache build at %.0fx:             %8.2f ms\n", scale, bestMs (3, [&] {
                         // Switching between 0.84 and 0.85 hands the picture a layout that differs
                         // from the last one in every round, so the cache has to be built again.
                         // Otherwise only the first of the three rounds would show the cost, and
                         // bestMs would pick a warm one. The figure includes setLayout and the
                         // paint itself.
                         layout.knobScale = layout.knobScale == 0.85f ? 0.84f : 0.85f;
                         picture.setLayout (layout);
                         paintAt (picture, target, scale);
                     }));
        // The layout is left alone here, so these paints use the cache built at this scale just
        // before. Moving this ahead of the build case would mix the two costs.
        std::printf ("cockpit picture warm paint at %.0fx:              %8.3f ms\n", scale,
                     bestMs (20, [&] { paintAt (picture, target, scale); }));
        // Draws the live layer without the cached picture beneath it, so subtracting it from the
        // warm paint gives roughly the cost of copying the cache.
        std::printf ("cockpit picture live layer at %.0fx:              %8.3f ms\n", scale, bestMs (20, [&] {
                         juce::Graphics g (target);
                         g.addTransform (juce::AffineTransform::scale (scale));
                         picture.paintOver (g);
                     }));
    }
    timings.printSlowest();
}
} // namespace meridian::bench
