#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace meridian::channels
{
/** The file a relative "/"-separated path names inside `folder`, or nothing when it is empty,
    absolute, holds a NUL, or would leave the folder ("..", a drive, a link out of it). */
std::optional<juce::File> userIrFileAt (const juce::File& folder, const juce::String& relativePath);

/** Removes from every "state" node of `tree` a "cab_ir_from" that is neither a cabinet
    description nor a path inside `folder`; returns how many were removed. */
int dropUnsafeIrPaths (juce::ValueTree& tree, const juce::File& folder);
} // namespace meridian::channels
