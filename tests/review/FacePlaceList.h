#pragma once

#include "tests/support/PlaceCheck.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace meridian::review
{
/** The places a web page would put the controls at, read from an export's "places.json"
    description: the shared controls, the given channel's knobs and switches, and the cockpit's
    own lever, turbo switch and corner faders (which the description does not hold). The two
    filter keys take filterKeySize, the size the face gives them, as the description holds only
    "keySize". Rotated places count by their bounding box; places of no size are left out. */
std::vector<test::CheckedPlace> facePlaceList (const juce::var& description, int channel, juce::Point<float> filterKeySize);
} // namespace meridian::review
