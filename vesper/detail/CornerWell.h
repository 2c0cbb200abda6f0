#pragma once

#include "vesper/detail/InstrumentWindow.h"

#include <juce_graphics/juce_graphics.h>

namespace meridian::vesper::detail
{
/** A short fader well at a corner slot, cut from the cockpit art's input-fader well at 0.3 of its
    size: its body from 32 units below the well's top, with the well's own top and bottom caps.
    Nothing without valid cockpit art. */
void drawCornerWell (juce::Graphics& g, const juce::Image& cockpitImage, const CornerSlot& slot);
} // namespace meridian::vesper::detail
