/*
 * Stateless rules that turn control values into captured values, gains, knob positions and
 * selector indices.
 */
#include "processor/captures/CaptureSettings.h"

#include <algorithm>
#include <cmath>

namespace meridian::captureSettings
{
double nearestCaptured (const std::vector<double>& captured, double x)
{
    if (captured.empty())
        return x;
    double best = captured.front();
    for (const double value : captured)
        if (std::abs (value - x) < std::abs (best - x))
            best = value;
    return best;
}

SteppedGain boostedTwoSteps (const std::vector<double>& a, double x)
{
    const auto n = static_cast<int> (a.size());
    if (n == 0)
        return { x, 6.0 };
    if (n == 1)
        return { a[0], 6.0 };

    const auto at = [&] (int i) { return a[static_cast<std::size_t> (i)]; };
    // f is x as a fractional index into the list: in {2, 4, 6, 8}, x = 5 gives 1.5. Below the
    // first value it is negative; from the last value on it stays n - 1.
    double f = static_cast<double> (n - 1);
    if (at (1) > x)
        f = (x - at (0)) / (at (1) - at (0));
    else
        for (int i = 1; i <= n - 2; ++i)
            if (at (i + 1) > x)
            {
                f = i + (x - at (i)) / (at (i + 1) - at (i));
                break;
            }

    // For f = 1.5, k is 3.5, half a step past the last index 3, so the result is 8 with 1.5 dB.
    // For x = 3, k is 2.5 and the result 7 without boost.
    const double k = f + 2.0;
    if (k >= n - 1)
        return { at (n - 1), 3.0 * (k - (n - 1)) };
    // Reached when x lies more than two steps below the list; the first step's slope is extended
    // downwards.
    if (k < 0.0)
        return { at (0) + k * (at (1) - at (0)), 0.0 };
    const int j = static_cast<int> (std::floor (k));
    return { at (j) + (at (j + 1) - at (j)) * (k - j), 0.0 };
}

float plainGainFactor (float gain)
{
    const float db = (gain - 5.0f) * 4.0f;
    return db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f;
}

int namedPosition (int count, float value)
{
    // A count of 0 gives -1, because the upper limit is applied last.
    return std::min (count - 1, std::max (0, juce::roundToInt (value * static_cast<float> (count - 1))));
}

int boostSelector (const juce::StringArray& names)
{
    if (names.isEmpty())
        return -1;
    if (names[0].trim().equalsIgnoreCase ("boost"))
        return 0;
    if (names.size() >= 2 && names[1].trim().equalsIgnoreCase ("boost"))
        return 1;
    return -1;
}
} // namespace meridian::captureSettings
