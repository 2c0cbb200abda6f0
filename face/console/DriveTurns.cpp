/*
 * Converts between drive knob positions and degrees of travel: snapping to listed positions,
 * naming them by the clock, and parsing degrees from settings text.
 */
#include "face/console/DriveTurns.h"

#include <cmath>

namespace meridian::face::DriveTurns
{
float snap (float value, bool inSteps, int travelDegrees, const std::vector<double>& positionsDegrees)
{
    if (! inSteps)
        return value;
    const float v = juce::jlimit (0.0f, 1.0f, value);
    // Without a travel or positions there is nothing to snap to, so the clamped value is returned.
    if (travelDegrees <= 0 || positionsDegrees.empty())
        return v;
    // With 300 degrees of travel, 0.13 is 39 degrees; among 0, 30 and 60 it snaps to 30 and
    // returns 0.1. On a tie the earlier position stays.
    const double p = static_cast<double> (v) * travelDegrees;
    double nearest = positionsDegrees.front();
    for (const double position : positionsDegrees)
        if (std::abs (position - p) < std::abs (nearest - p))
            nearest = position;
    return static_cast<float> (nearest / travelDegrees);
}

juce::String clockName (double degrees, int travelDegrees)
{
    if (travelDegrees <= 0 || ! std::isfinite (degrees))
        return {};
    // Mid travel is twelve o'clock and 30 degrees make an hour: of 300 degrees, 150 gives "-12h"
    // and 45 gives "-8h30".
    double hours = std::fmod ((degrees - travelDegrees / 2.0) / 30.0 + 12.0, 12.0);
    if (hours <= 0.0)
        hours += 12.0;
    if (! (hours > 0.0))
        return {};
    const auto minutes = static_cast<long long> (std::nearbyint (hours * 60.0)); // halves to even
    juce::String name = "-" + juce::String ((minutes / 60 + 11) % 12 + 1) + "h";
    if (const auto rest = minutes % 60; rest != 0)
        name << juce::String (rest).paddedLeft ('0', 2);
    return name;
}

bool degreesOf (const juce::String& settingText, double& degrees)
{
    // Signs, exponents and spaces are refused, and degrees is then left untouched.
    if (settingText.isEmpty() || ! settingText.containsOnly ("0123456789.") || settingText.indexOfChar ('.') != settingText.lastIndexOfChar ('.'))
        return false;
    degrees = settingText.getDoubleValue();
    return std::isfinite (degrees);
}
} // namespace meridian::face::DriveTurns
