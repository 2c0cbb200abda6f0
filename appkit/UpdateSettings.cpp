/*
 * Interprets the update checker's stored strings, treating unusable values as absent. isCheckDue()
 * builds on the switch and time readers, and dropInvalid() uses the same readers to decide which
 * keys to delete, so reading and cleaning follow the same rules.
 */
#include "appkit/UpdateSettings.h"

#include "appkit/UpdateChecker.h"

namespace quillmark::appkit
{
std::optional<bool> UpdateSettings::readSwitch (const juce::String& text)
{
    const auto word = text.trim();
    if (word == "1" || word.equalsIgnoreCase ("true"))
        return true;
    if (word == "0" || word.equalsIgnoreCase ("false"))
        return false;
    return std::nullopt;
}

bool UpdateSettings::isAutoCheckOn (const juce::PropertiesFile& file, const UpdateOptions& options)
{
    // An absent or unreadable switch means on.
    return readSwitch (file.getValue (options.autoCheckKey)).value_or (true);
}

juce::int64 UpdateSettings::lastCheckEpochMs (const juce::PropertiesFile& file, const UpdateOptions& options,
                                              juce::int64 nowMs)
{
    const auto text = file.getValue (options.lastCheckEpochKey);
    // Fifteen digits reach the year 33658; more would overflow the reader.
    if (text.isEmpty() || text.length() > 15 || ! text.containsOnly ("0123456789"))
        return 0;
    const auto epoch = text.getLargeIntValue();
    // A time ahead of the clock, perhaps because the clock was set back, would otherwise put off
    // checks until it was reached.
    return epoch <= nowMs ? epoch : 0;
}

juce::String UpdateSettings::lastSeenLatest (const juce::PropertiesFile& file, const UpdateOptions& options)
{
    const auto latest = file.getValue (options.lastSeenLatestKey);
    // The comparison runs on each read, so a stored 2.1.0 reads as empty once 2.1.0 itself is
    // running.
    return UpdateChecker::isNewer (latest, options.currentVersion) ? latest : juce::String();
}

bool UpdateSettings::isCheckDue (const juce::PropertiesFile& file, const UpdateOptions& options, juce::int64 nowMs)
{
    if (! isAutoCheckOn (file, options))
        return false;
    const auto last = lastCheckEpochMs (file, options, nowMs);
    // Zero stands for no usable record and is due at once; otherwise the default interval makes a
    // check due exactly 24 hours after the last.
    return last == 0 || nowMs - last >= options.intervalMs;
}

void UpdateSettings::dropInvalid (juce::PropertiesFile& file, const UpdateOptions& options, juce::int64 nowMs)
{
    // The containsKey() test tells a bad value from a missing key, as both read as empty.
    if (file.containsKey (options.lastSeenLatestKey) && lastSeenLatest (file, options).isEmpty())
        file.removeValue (options.lastSeenLatestKey);
    if (file.containsKey (options.lastCheckEpochKey) && lastCheckEpochMs (file, options, nowMs) == 0)
        file.removeValue (options.lastCheckEpochKey);
    if (file.containsKey (options.autoCheckKey) && ! readSwitch (file.getValue (options.autoCheckKey)))
        file.removeValue (options.autoCheckKey);
    if (file.needsToBeSaved())
        (void) file.save();
}
} // namespace quillmark::appkit
