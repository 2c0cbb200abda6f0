#pragma once

#include <juce_core/juce_core.h>

namespace meridian
{
/** An existing file (not a folder) named as a response: the extension "wav", "aif" or "aiff"
    in any letter case, and a name not starting with ".". */
[[nodiscard]] bool hasIrFileName (const juce::File& file);

/** A file the response list may hold: `hasIrFileName`, and at most 8,388,608 bytes. */
[[nodiscard]] bool isListableIrFile (const juce::File& file);

/** Whether `a` lists before `b`. With a base folder, files are grouped by their folder's
    path relative to the base first; then, and always without a base, ordered by file name.
    Both comparisons are natural (digit runs by value) and ignore case. */
[[nodiscard]] bool irFileOrder (const juce::File& a, const juce::File& b, const juce::File& base);

/** The listable files among `candidates`, sorted by `irFileOrder` for `base` (which may be
    the empty file). Files that compare equal keep no particular order. */
[[nodiscard]] juce::Array<juce::File> listIrFiles (const juce::Array<juce::File>& candidates, const juce::File& base);

/** Every file below `folder` at any depth, hidden ones included. Symbolic links are followed
    only while they resolve inside `folder`; a folder reached twice (a link cycle, a link to
    an ancestor) is entered once. Empty when `folder` is not a folder. */
[[nodiscard]] juce::Array<juce::File> filesBelow (const juce::File& folder);

/** The canonical path of an existing item (links resolved), or empty. */
[[nodiscard]] juce::String resolvedPath (const juce::File& item);

/** Whether the canonical path `path` is `root` or lies below it. */
[[nodiscard]] bool isWithin (const juce::String& path, const juce::String& root);
} // namespace meridian
