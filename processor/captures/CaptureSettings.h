#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace meridian::captureSettings
{
/** A gain-control value and the boost beyond the last captured value, in dB. */
struct SteppedGain
{
    double value = 0.0;
    double extraDb = 0.0;
};

/** The entry of the ascending list `captured` nearest to x (the earlier one on a tie); x when
    the list is empty. */
double nearestCaptured (const std::vector<double>& captured, double x);

/** x moved two captured steps up, with 3 dB per step beyond the last captured value. */
SteppedGain boostedTwoSteps (const std::vector<double>& captured, double x);

/** The digital gain of a device without a gain control: -20 dB at 0, unity at 5, +20 dB at 10. */
float plainGainFactor (float gain);

/** The position a knob of n named positions takes at value (0 … 1). */
int namedPosition (int count, float value);

/** Which of the first two selector names is "boost" (trimmed, any case): 0, 1 or -1. */
int boostSelector (const juce::StringArray& selectorNames);
} // namespace meridian::captureSettings
