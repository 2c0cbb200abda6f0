#pragma once

#include "processor/parameters/ParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace meridian
{
/** The bass kind's own parameters, appended after the shared layout: the compressor,
    octave divider, envelope filter and chorus pedals with their switches and presence,
    the delay's and the reverb's presence, the cabinet mix and the bass cut filters.
    Defaults are the snapshot's, except where the options (the default channel) set them. */
void addBassParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout, const LayoutOptions& options);
} // namespace meridian
