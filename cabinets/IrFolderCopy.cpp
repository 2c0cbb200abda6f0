/*
 * Copies the response files of a folder tree and finds free names for new items. copyIrFolder sets
 * up a CopyWalk with the resolved source and target, and its copy method then recurses through
 * both trees in step. The walk's set of entered folders and its target path are shared by every
 * level, which is what stops it from repeating a folder or copying its own output.
 */
#include "cabinets/IrFolderCopy.h"

#include "cabinets/IrFileList.h"
#include "resources/FolderListing.h"

#include <set>

namespace meridian
{
namespace
{
    constexpr int deepestFolder = 32;

    struct CopyWalk
    {
        juce::String sourceRoot;
        juce::String targetRoot; // resolved once it exists
        std::set<juce::String> entered;

        int copy (const juce::File& source, const juce::File& target, int depth)
        {
            if (depth > deepestFolder)
                return 0;
            int copied = 0;
            for (const auto& child : FolderListing::children (source, juce::File::findFilesAndDirectories))
            {
                if (child.isHidden() || child.getFileName().startsWithChar ('.'))
                    continue;
                const auto real = resolvedPath (child);
                if (real.isEmpty() || ! isWithin (real, sourceRoot))
                    continue;
                if (child.isDirectory())
                {
                    // Files copied so far can turn up in this walk when the target lies inside the
                    // source, so the target's tree is skipped. The entered set then stops a second
                    // visit through a link.
                    if ((targetRoot.isNotEmpty() && isWithin (real, targetRoot)) || ! entered.insert (real).second)
                        continue;
                    copied += copy (child, target.getChildFile (child.getFileName()), depth + 1);
                }
                else if (child.hasFileExtension ("wav;aif;aiff"))
                {
                    // Made only now, so a sub-folder without responses leaves no empty folder
                    // behind. When it cannot be made, the file is passed over and not counted.
                    if (! target.isDirectory() && ! target.createDirectory())
                        continue;
                    // resolvedPath gives nothing for a folder that does not exist yet, so a new
                    // target can be resolved only after the first folder is made.
                    if (targetRoot.isEmpty())
                        targetRoot = resolvedPath (rootTarget);
                    if (child.copyFileTo (target.getChildFile (child.getFileName())))
                        ++copied;
                }
            }
            return copied;
        }

        juce::File rootTarget;
    };
} // namespace

juce::File uniqueTarget (const juce::File& folder, const juce::String& name)
{
    const auto first = folder.getChildFile (name);
    if (! first.exists())
        return first;
    // The split is at the first dot: "my.cab.wav" has dot 2, stem "my" and rest ".cab.wav".
    // Nothing is created here, so the name is free only at the time of the check.
    const auto dot = name.indexOfChar ('.');
    const auto stem = dot < 0 ? name : name.substring (0, dot);
    const auto rest = dot < 0 ? juce::String() : name.substring (dot);
    for (int n = 2;; ++n)
    {
        const auto candidate = folder.getChildFile (stem + " " + juce::String (n) + rest);
        if (! candidate.exists())
            return candidate;
    }
}

int copyIrFolder (const juce::File& source, const juce::File& target)
{
    CopyWalk walk;
    walk.sourceRoot = resolvedPath (source);
    if (walk.sourceRoot.isEmpty() || ! source.isDirectory())
        return 0;
    walk.rootTarget = target;
    walk.targetRoot = resolvedPath (target);
    // Marks the source itself as entered, so a link back to it from below is not copied again.
    walk.entered.insert (walk.sourceRoot);
    return walk.copy (source, target, 0);
}
} // namespace meridian
