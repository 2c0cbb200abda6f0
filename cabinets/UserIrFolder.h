#pragma once

#include "resources/EditionKind.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace meridian
{
class UserIrStore;

/** The user's response folder "IRs" inside the product's user folder, created when absent. */
juce::File userIrFolder (const juce::String& productKey);

/** A folder with its usable response files and subfolders, sorted. */
struct IrFolderNode
{
    juce::File path;
    bool isDirectory = false;
    std::vector<IrFolderNode> children;
};

/** Scans a folder: subfolders (kept even when empty) before files, each group in natural
    order ignoring case; hidden entries, names starting with "." and files that are not
    "wav;aif;aiff" are left out. Links are followed only while they resolve inside `folder`,
    and a folder reached again through a link is not entered twice. */
[[nodiscard]] IrFolderNode scanIrFolder (const juce::File& folder);

/** The files of a scanned tree, depth first in child order. */
[[nodiscard]] juce::Array<juce::File> flattenIrFolder (const IrFolderNode& node);

/** Bass edition only: each "state" node of the tree without "cab_ir_user" gets the first
    file of `irFolder` that is at most 8 MiB, loads and opens as a response: its bytes go
    into the store and its keys into the node. Message thread. */
void adoptFirstUserIr (EditionKind kind, UserIrStore& store, juce::ValueTree tree, const juce::File& irFolder);
} // namespace meridian
