#pragma once

#include <juce_core/juce_core.h>

#include <set>
#include <string>

namespace meridian::device::detail
{
/** The limits of one folder scan, by real (link-resolved) path: what a link may reach, and
    which folders were already entered, so a link cycle or a second link to a folder adds
    nothing. A path that cannot be resolved (a dangling link) lies outside. Message thread. */
class ScanBounds
{
public:
    /** Bounds around `root`, which counts as entered. */
    explicit ScanBounds (const juce::File& root);

    /** True when `item`, links resolved, is the root or lies below it. */
    [[nodiscard]] bool holds (const juce::File& item) const;

    /** True the first time the real folder behind `folder` is entered. */
    [[nodiscard]] bool enter (const juce::File& folder);

private:
    std::string rootPath;
    std::set<std::string> entered;
};
} // namespace meridian::device::detail
