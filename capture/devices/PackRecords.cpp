/*
 * Merges a stage's tones with a separate list of overrides by exact name comparison and returns
 * copies, so neither input changes. One pass substitutes within the stage's list, a second appends
 * the leftovers.
 */
#include "capture/devices/PackRecords.h"

#include <algorithm>

namespace meridian::device
{
std::vector<Tone> effectiveTones (const Stage& stage, const std::vector<Tone>& overrides)
{
    const auto firstOverrideNamed = [&overrides] (const std::string& name) -> const Tone* {
        const auto it = std::find_if (overrides.begin(), overrides.end(),
                                      [&name] (const Tone& t) { return t.name == name; });
        return it == overrides.end() ? nullptr : &*it;
    };

    std::vector<Tone> result;
    result.reserve (stage.tones.size() + overrides.size());

    for (const auto& tone : stage.tones)
    {
        const auto* replacement = firstOverrideNamed (tone.name);
        result.push_back (replacement != nullptr ? *replacement : tone);
    }

    for (const auto& extra : overrides)
    {
        // The test looks at the stage's list, not at the result, so two overrides that share a
        // name unknown to the stage are both appended.
        const bool matchesStageTone = std::any_of (stage.tones.begin(), stage.tones.end(),
                                                   [&extra] (const Tone& t) { return t.name == extra.name; });
        if (! matchesStageTone)
            result.push_back (extra);
    }
    return result;
}
} // namespace meridian::device
