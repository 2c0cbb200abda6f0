#pragma once

#include <juce_core/juce_core.h>

namespace quillmark::appkit
{
/** A build moment given as the UTC digits YYYYMMDDhhmmss, shown in local time (the TZ rules
    in force when called) as "2026-12-01 16:35 (UTC+1)"; "(UTC)" within a minute of UTC,
    "(UTC-3:30)" for a part-hour offset. Anything but 14 digits of a real date and time is shown
    as its plain digits. */
juce::String buildDateText (juce::int64 moment);
} // namespace quillmark::appkit
