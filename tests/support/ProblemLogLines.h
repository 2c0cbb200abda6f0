#pragma once

#include "resources/ProblemLog.h"

#include <juce_core/juce_core.h>

namespace vesper::test
{
/** The lines of a product's problem log, empty ones left out. */
inline juce::StringArray problemLogLines (const juce::String& productKey)
{
    juce::StringArray lines;
    lines.addLines (meridian::ProblemLog::fileFor (productKey).loadFileAsString());
    lines.removeEmptyStrings();
    return lines;
}

/** The log's "refused" lines about `file` (its full path, then ": "). */
inline juce::StringArray refusalsOf (const juce::String& productKey, const juce::File& file)
{
    juce::StringArray found;
    for (const auto& line : problemLogLines (productKey))
        if (line.contains ("  refused  " + file.getFullPathName() + ": "))
            found.add (line);
    return found;
}
} // namespace vesper::test
