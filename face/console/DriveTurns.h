#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace meridian::face
{
/** What the DRIVE knob needs of the captures it plays: snapping to the captured positions when
    the knob turns in steps, and the clock name of a position ("-12h" for the top of a 300° knob).
    Plain functions of degrees; message thread. */
namespace DriveTurns
{
/** In steps mode, `value` (0..1, clamped) moved to the nearest capture position of a knob of
    `travelDegrees` (the first of two equally near); unchanged when not in steps mode, without
    a travel or without positions. */
float snap (float value, bool inSteps, int travelDegrees, const std::vector<double>& positionsDegrees);

/** The clock name of a knob position: "-" + hour, and the minutes when not 0 ("-9h30"); the
    knob's centre is 12 o'clock. Empty without a travel. */
juce::String clockName (double degrees, int travelDegrees);

/** A capture setting as degrees: a non-empty text of "0123456789." only; false otherwise. */
bool degreesOf (const juce::String& settingText, double& degrees);
} // namespace DriveTurns
} // namespace meridian::face
