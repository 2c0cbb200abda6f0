#pragma once

#include <juce_core/juce_core.h>

namespace quillmark::appkit
{
/** What one update check found. An empty result means the check failed before any answer. */
struct UpdateResult
{
    bool ok = false;        // a valid answer naming a version was read
    bool newer = false;     // that version is above the running one
    juce::String latest;    // the version named, without a leading "v"
    juce::String url;       // page to open for the download
    juce::String notes;     // cleaned release notes or release name
    bool reached = false;   // the service answered with some status
};
} // namespace quillmark::appkit
