#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>

namespace vesper::fuzz
{
/** Levels of a tree: 1 for a tree without children. */
inline int treeDepth (const juce::ValueTree& tree)
{
    int deepest = 0;
    for (const auto& child : tree)
        deepest = std::max (deepest, treeDepth (child));
    return deepest + 1;
}
} // namespace vesper::fuzz
