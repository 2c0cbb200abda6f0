/*
 * Decides which files on disk count as responses, in what order they list, and which files a
 * folder tree holds. filesBelow resolves its root with resolvedPath and hands it to collect, which
 * recurses and tests each child with isWithin. listIrFiles is a separate step that filters a given
 * list by name and size, then sorts it with irFileOrder.
 */
#include "cabinets/IrFileList.h"

#include "cabinets/UserIrStore.h"
#include "resources/FolderListing.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <set>

namespace meridian
{
namespace
{
    // The starting folder is depth 0, so folders 32 levels below it are still read and level 33 is
    // not.
    constexpr int deepestFolder = 32;

    void collect (const juce::File& folder, const juce::String& root, std::set<juce::String>& entered, int depth,
                  juce::Array<juce::File>& files)
    {
        if (depth > deepestFolder)
            return;
        for (const auto& child : FolderListing::children (folder, juce::File::findFilesAndDirectories))
        {
            // The resolved path is tested, not the child's own path, so a link that leads outside
            // root is dropped. A link with no target resolves to nothing and is dropped too.
            const auto real = resolvedPath (child);
            if (real.isEmpty() || ! isWithin (real, root))
                continue;
            if (child.isDirectory())
            {
                // The set is never thinned during the walk, so a link cycle ends at the first
                // folder already seen.
                if (entered.insert (real).second)
                    collect (child, root, entered, depth + 1, files);
            }
            else
                files.add (child);
        }
    }
} // namespace

bool hasIrFileName (const juce::File& file)
{
    return file.existsAsFile() && file.hasFileExtension ("wav;aif;aiff") && ! file.getFileName().startsWithChar ('.');
}

bool isListableIrFile (const juce::File& file)
{
    return hasIrFileName (file) && file.getSize() <= static_cast<juce::int64> (UserIrStore::maxBytes);
}

bool irFileOrder (const juce::File& a, const juce::File& b, const juce::File& base)
{
    if (base != juce::File())
    {
        const auto ra = a.getParentDirectory().getRelativePathFrom (base);
        const auto rb = b.getParentDirectory().getRelativePathFrom (base);
        if (const auto order = ra.compareNatural (rb, false); order != 0)
            return order < 0;
    }
    return a.getFileName().compareNatural (b.getFileName(), false) < 0;
}

juce::Array<juce::File> listIrFiles (const juce::Array<juce::File>& candidates, const juce::File& base)
{
    juce::Array<juce::File> files;
    for (const auto& file : candidates)
        if (isListableIrFile (file))
            files.add (file);
    std::sort (files.begin(), files.end(), [&base] (const juce::File& a, const juce::File& b) { return irFileOrder (a, b, base); });
    return files;
}

juce::Array<juce::File> filesBelow (const juce::File& folder)
{
    juce::Array<juce::File> files;
    const auto root = resolvedPath (folder);
    if (root.isEmpty() || ! folder.isDirectory())
        return files;
    std::set<juce::String> entered { root };
    collect (folder, root, entered, 0, files);
    return files;
}

juce::String resolvedPath (const juce::File& item)
{
    char resolved[PATH_MAX];
    if (::realpath (item.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return {};
    return juce::String::fromUTF8 (resolved);
}

bool isWithin (const juce::String& path, const juce::String& root)
{
    if (path == root)
        return true;
    // The added slash keeps a sibling out: "/a/IRs2/x.wav" starts with "/a/IRs" but not with
    // "/a/IRs/". A root of "/" already ends with one.
    const auto prefix = root.endsWithChar ('/') ? root : root + "/";
    return path.startsWith (prefix);
}
} // namespace meridian
