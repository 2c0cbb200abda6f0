/*
 * Brings version texts to one "v" prefix and can cut them down to the part before their suffixes.
 */
#include "appkit/credits/VersionLabel.h"

namespace quillmark::appkit
{
juce::String versionLabel (const juce::String& version)
{
    const auto text = version.trim();
    if (text.isEmpty())
        return {};
    if (text.startsWithChar ('v') || text.startsWithChar ('V'))
        return "v" + text.substring (1);
    if (text[0] >= '0' && text[0] <= '9')
        return "v" + text;
    return text;
}

juce::String versionLabelCore (const juce::String& version)
{
    // Both cuts are needed: "1.0.0+5-x" becomes "v1.0.0+5" after the first and "v1.0.0" after the
    // second.
    return versionLabel (version).upToFirstOccurrenceOf ("-", false, false).upToFirstOccurrenceOf ("+", false, false);
}
} // namespace quillmark::appkit
