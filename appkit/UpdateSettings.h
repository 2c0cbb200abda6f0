#pragma once

#include "appkit/UpdateOptions.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace quillmark::appkit
{
/** Reads the update checker's three keys with their defaults: a value no check or switch of
    ours could have written (a switch of "maybe", a time in the future, a latest version that is
    no version or not above this build) reads as absent, so the next check runs as if none had.
    Message thread. */
class UpdateSettings
{
public:
    /** The automatic-check switch: "1"/"true" on, "0"/"false" off, anything else nullopt. */
    [[nodiscard]] static std::optional<bool> readSwitch (const juce::String& text);

    [[nodiscard]] static bool isAutoCheckOn (const juce::PropertiesFile& file, const UpdateOptions& options);

    /** The last check in ms since 1970, or 0 when none is recorded or the record is not a time
        up to `nowMs`. */
    [[nodiscard]] static juce::int64 lastCheckEpochMs (const juce::PropertiesFile& file, const UpdateOptions& options,
                                                       juce::int64 nowMs);

    /** The newest version seen when it is above the running one, else empty. */
    [[nodiscard]] static juce::String lastSeenLatest (const juce::PropertiesFile& file, const UpdateOptions& options);

    /** The switch is on and no check lies within the last `intervalMs`. */
    [[nodiscard]] static bool isCheckDue (const juce::PropertiesFile& file, const UpdateOptions& options, juce::int64 nowMs);

    /** Removes each key whose value reads as absent, and saves when that changed the file. */
    static void dropInvalid (juce::PropertiesFile& file, const UpdateOptions& options, juce::int64 nowMs);
};
} // namespace quillmark::appkit
