/*
 * Places a knob at its starting point between 0 and 1, and finds a tone knob by its whole label.
 */
#include "processor/channels/KnobDefault.h"

namespace meridian::channels
{
float knobDefaultPosition (const CatalogueDevice::Knob& knob)
{
    const auto text = (knob.defaultValue.isNotEmpty() ? knob.defaultValue : knob.reference).trim();
    if (knob.sweep > 0)
    {
        // A sign or decimal point gives the middle; "7" over a sweep of 10 gives 0.7, and "12" is
        // clamped to 1.
        if (text.isEmpty() || text.length() > 6 || ! text.containsOnly ("0123456789"))
            return 0.5f;
        const auto x = static_cast<double> (text.getLargeIntValue());
        return static_cast<float> (juce::jlimit (0.0, 1.0, x / knob.sweep));
    }
    const int count = knob.positions.size();
    // The second of five positions gives 0.25; a lone position gives 0, which avoids dividing by
    // zero.
    for (int i = 0; i < count; ++i)
        if (knob.positions[i] == text)
            return count == 1 ? 0.0f : static_cast<float> (i) / static_cast<float> (count - 1);
    return 0.5f;
}

int toneKnobIndexIn (const juce::StringArray& labels, int which)
{
    for (int i = 0; i < labels.size(); ++i)
    {
        const auto& label = labels[i];
        const bool match = which == 0   ? label.equalsIgnoreCase ("Bass")
                           : which == 1 ? label.equalsIgnoreCase ("Middle") || label.equalsIgnoreCase ("Mid")
                                        : label.equalsIgnoreCase ("Treble");
        if (match)
            return i;
    }
    return -1;
}
} // namespace meridian::channels
