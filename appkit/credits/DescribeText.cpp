/*
 * Cuts a describe-style version text into tag, state and hash by searching for its separators.
 */
#include "appkit/credits/DescribeText.h"

namespace quillmark::appkit
{
DescribeParts parseDescribe (const juce::String& version)
{
    DescribeParts parts;
    const auto trimmed = version.trim();
    const auto first = trimmed.upToFirstOccurrenceOf (" ", false, false);
    parts.tag = first.upToFirstOccurrenceOf ("-", false, false);

    if (trimmed.contains ("(local)"))
        parts.state = "local";
    // Comes after the "(local)" test because it extends the state set there.
    if (first.endsWith ("-dirty"))
        parts.state = parts.state.isNotEmpty() ? "local+dirty" : "dirty";

    // In "v0.70.0-12-g1a2b3c4-dirty" the mark is at 10; the + 1 skips the dash but keeps the "g",
    // giving "g1a2b3c4".
    const int mark = first.indexOf ("-g");
    if (mark > 0)
        parts.hash = first.substring (mark + 1).upToFirstOccurrenceOf ("-", false, false);
    return parts;
}
} // namespace quillmark::appkit
