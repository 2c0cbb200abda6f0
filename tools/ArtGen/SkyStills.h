#pragma once

#include <juce_graphics/juce_graphics.h>

namespace meridian::artgen
{
/** The still sky of a channel (0..3): the CPU sky flown at that channel's speed until it has
    settled and
    on to the moment its nebulae show best, painted over the cockpit's glass at twice its size, opaque. */
juce::Image skyStill (int channel);
} // namespace meridian::artgen
