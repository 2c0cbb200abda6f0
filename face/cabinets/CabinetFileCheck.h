#pragma once

#include <juce_core/juce_core.h>

namespace meridian::face
{
/** Whether a file opens as an impulse response the cabinet can play (WAV or AIFF within the
    response limits); only the headers are read. */
[[nodiscard]] bool isPlayableCabinetFile (const juce::File& file);
} // namespace meridian::face
