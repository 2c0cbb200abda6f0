#pragma once

#include "face/console/ConsolePlaces.h"

namespace meridian::vesper
{
/** The cockpit's places for the console, from the shared cockpit layout. The switch row's
    pitch is measured from its labels so that "PRES" ends at x = 1418. */
face::ConsolePlaces cockpitPlaces();
/** The cockpit's art (from the cockpit art set; a missing image stays null) and ink. */
face::ConsoleLook cockpitLook();
} // namespace meridian::vesper
