#pragma once

#include <juce_core/juce_core.h>

namespace meridian::face
{
/** The words of the DELAY row and its division menu, from plain parameter values and the host
    tempo the processor last saw (0 or less: the host gives none). */
namespace DelayWords
{
/** The division name of a "delay_div" value (rounded, within the 13 divisions). */
juce::String divisionName (float plainDivision);
/** "120 BPM" for a "delay_bpm" value. */
juce::String bpmText (float plainBpm);
/** The division menu's last line in a plug-in: "HOST  128.0 BPM", or "HOST  (no tempo)". */
juce::String hostTempoText (double hostBpm);
/** Clicking DELAY taps the tempo in the stand-alone build, and in a plug-in without a host tempo. */
bool isTapMode (bool isStandalone, double hostBpm) noexcept;
/** The DELAY title's hover bubble: "TAP TEMPO" or "HOST TEMPO". */
juce::String hoverText (bool tapMode);
} // namespace DelayWords
} // namespace meridian::face
