#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace meridian::face
{
/** What an edition tells the poster run: its places (one shot each), how to pose one, its still
    and live frame, the window they show through (stage units) and what to hide while shooting. */
struct PosterHooks
{
    int placeCount = 0;
    int openingPlace = 0;
    std::function<void (int)> poseAt;
    std::function<juce::Image (int)> stillFor;
    /** Delivers the live frame of a place through the callback, on the message thread, now or
        later; an invalid image counts as no frame. */
    std::function<void (int, std::function<void (juce::Image)>)> grabFrame;
    juce::String windowNote;
    juce::Rectangle<float> window;
    std::vector<juce::Component::SafePointer<juce::Component>> hideDuringShots;
    std::function<void (bool)> holeMode;
};
} // namespace meridian::face
