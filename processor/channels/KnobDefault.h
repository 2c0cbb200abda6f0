#pragma once

#include "processor/captures/DeviceCatalogue.h"

#include <juce_core/juce_core.h>

namespace meridian::channels
{
/** The 0 … 1 position a device knob starts on, from its default text (the secondary text wins
    when not empty). A numbered dial reads 1 to 6 digits over its scale, clamped; a stepped knob
    finds its named position; anything else sits in the middle (0.5). */
float knobDefaultPosition (const CatalogueDevice::Knob& knob);

/** Index of the tone knob among `labels`: which 0 "Bass", 1 "Middle" or "Mid", other "Treble",
    ignoring case; -1 when none matches. */
int toneKnobIndexIn (const juce::StringArray& labels, int which);
} // namespace meridian::channels
