/*
 * Manages the user's response folder and picks a first response for bass states that have none.
 * scanIrFolder builds a sorted tree of nodes through scanInto, and flattenIrFolder turns that tree
 * into a plain list in the same order. adoptFirstUserIr walks a state tree, tries the files of
 * that list in turn, and records the first one that opens and that the store accepts.
 */
#include "cabinets/UserIrFolder.h"

#include "cabinets/CabIrChoice.h"
#include "cabinets/IrFileList.h"
#include "cabinets/IrReader.h"
#include "cabinets/UserIrStore.h"
#include "resources/ChannelTreeKeys.h"
#include "resources/FolderListing.h"
#include "resources/UserFolders.h"

#include <algorithm>
#include <set>

namespace meridian
{
namespace
{
    constexpr int deepestFolder = 32;

    bool isResponseFile (const juce::File& file)
    {
        return file.existsAsFile() && ! file.getFileName().startsWithChar ('.') && file.hasFileExtension ("wav;aif;aiff");
    }

    // Fills node with its children, depth first. The set holds the folders open on the current
    // branch, root is the resolved path that links may not leave, and depth bounds the recursion.
    void scanInto (IrFolderNode& node, const juce::String& root, std::set<juce::String>& entered, int depth)
    {
        if (depth > deepestFolder)
            return;
        const auto real = node.path.getLinkedTarget().getFullPathName();
        // A link to a folder still open above this one ends here. Its node stays in the tree, but
        // without children.
        if (! entered.insert (real).second)
            return;
        for (const auto& child : FolderListing::children (node.path, juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
        {
            if (child.isHidden() || child.getFileName().startsWithChar ('.') || ! isWithin (resolvedPath (child), root))
                continue;
            if (child.isDirectory())
            {
                IrFolderNode folder { child, true, {} };
                scanInto (folder, root, entered, depth + 1);
                node.children.push_back (std::move (folder));
            }
            else if (isResponseFile (child))
                node.children.push_back ({ child, false, {} });
        }
        // Taken out again once the folder is done, so the set guards against cycles only: a folder
        // reachable by two separate branches is scanned under both.
        entered.erase (real);
        std::sort (node.children.begin(), node.children.end(), [] (const IrFolderNode& a, const IrFolderNode& b)
                   {
                       if (a.isDirectory != b.isDirectory)
                           return a.isDirectory;
                       // Natural order compares digit runs by value, so "cab 2" comes before "cab
                       // 10".
                       return a.path.getFileName().compareNatural (b.path.getFileName(), false) < 0;
                   });
    }

    void flattenInto (const IrFolderNode& node, juce::Array<juce::File>& files)
    {
        for (const auto& child : node.children)
        {
            if (child.isDirectory)
                flattenInto (child, files);
            else
                files.add (child.path);
        }
    }
} // namespace

juce::File userIrFolder (const juce::String& productKey)
{
    const auto folder = userFolder (productKey).getChildFile ("IRs");
    if (! folder.isDirectory())
        folder.createDirectory();
    // The path is returned even if the folder could not be made, so callers must check that it
    // exists, as scanIrFolder does.
    return folder;
}

IrFolderNode scanIrFolder (const juce::File& folder)
{
    IrFolderNode node { folder, true, {} };
    std::set<juce::String> entered;
    if (folder.isDirectory())
        scanInto (node, resolvedPath (folder), entered, 0);
    return node;
}

juce::Array<juce::File> flattenIrFolder (const IrFolderNode& node)
{
    juce::Array<juce::File> files;
    flattenInto (node, files);
    return files;
}

void adoptFirstUserIr (EditionKind kind, UserIrStore& store, juce::ValueTree tree, const juce::File& irFolder)
{
    if (! tree.isValid() || kind != EditionKind::bass)
        return;
    if (! tree.hasType ("state"))
    {
        // A ValueTree is a handle to shared data, so keys written through this copy of the child
        // reach the caller's tree. The descent stops at a "state" node.
        for (auto child : tree)
            adoptFirstUserIr (kind, store, child, irFolder);
        return;
    }
    // A response that is already chosen is kept, so calling this again changes nothing for that
    // node.
    if (tree.getProperty (keys::cabIrUser).toString().isNotEmpty())
        return;

    for (const auto& file : flattenIrFolder (scanIrFolder (irFolder)))
    {
        juce::MemoryBlock bytes;
        // The reader is opened only to see whether the bytes are accepted, and it is gone before
        // bytes is reused. No samples are decoded here, so their values are not checked.
        if (! readFileWithin (file, UserIrStore::maxBytes, bytes) || openIrReader (bytes.getData(), bytes.getSize()) == nullptr)
            continue;
        const auto key = store.add (bytes);
        if (key.isNotEmpty())
        {
            writeUserIrKeys (tree, file, irFolder, key);
            return;
        }
    }
}
} // namespace meridian
