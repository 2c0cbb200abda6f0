/*
 * Turns delay parameter values and the host tempo into display words, and decides whether a click
 * on DELAY taps; values that are not finite get a defined text.
 */
#include "face/console/DelayWords.h"

#include "resources/ChoiceLists.h"

#include <cmath>

namespace meridian::face::DelayWords
{
juce::String divisionName (float plainDivision)
{
    const int last = delayDivisionChoices.size() - 1;
    // Halves round to even, so 2.5 picks index 2; NaN and infinity pick the first division.
    const int index = std::isfinite (plainDivision) ? juce::jlimit (0, last, static_cast<int> (std::nearbyint (plainDivision))) : 0;
    return delayDivisionChoices[index];
}

juce::String bpmText (float plainBpm)
{
    const auto bpm = std::isfinite (plainBpm) ? static_cast<long> (std::nearbyint (plainBpm)) : 0L;
    return juce::String (static_cast<juce::int64> (bpm)) + " BPM";
}

juce::String hostTempoText (double hostBpm)
{
    if (std::isfinite (hostBpm) && hostBpm > 0.0)
        return "HOST  " + juce::String (hostBpm, 1) + " BPM";
    return "HOST  (no tempo)";
}

// The negated comparison also counts a NaN tempo as none.
bool isTapMode (bool isStandalone, double hostBpm) noexcept { return isStandalone || ! (hostBpm > 0.0); }

juce::String hoverText (bool tapMode) { return tapMode ? "TAP TEMPO" : "HOST TEMPO"; }
} // namespace meridian::face::DelayWords
