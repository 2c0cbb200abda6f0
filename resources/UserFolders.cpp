/*
 * Works out where a product's own files and its installed factory content lie, and moves the files
 * of the earlier user folder to the present one. Product keys become folder names through the
 * product table, with the key itself as fallback. Factory lookups run from the candidate list to
 * the chosen folder, then to set manifests and single files. A renamed group of factory files is
 * bridged in both directions: listed paths are turned into the current name, and a file not found
 * under it is sought under the former one.
 */
#include "resources/UserFolders.h"

#include "resources/BoundedFile.h"
#include "resources/FactoryIrTable.h"
#include "resources/FolderListing.h"
#include "resources/ProductTable.h"

#include <cstdlib>

namespace meridian
{
namespace
{
const char* const makerFolderName = "Tolland Rook";

juce::String productFolderName (const juce::String& productKey)
{
    const auto* info = findProductInfo (productKey);
    return info != nullptr ? info->displayName() : productKey;
}

// An empty slug in the product's row counts as none, so it falls back to the lower-case key just
// as a missing row does.
juce::String productSlug (const juce::String& productKey)
{
    const auto* info = findProductInfo (productKey);
    return info != nullptr && info->slug().isNotEmpty() ? info->slug() : productKey.toLowerCase();
}

/** An absolute path from the environment, or an empty text when unset, empty or relative. */
juce::String absolutePathFromEnvironment (const char* name)
{
    const char* value = std::getenv (name);
    if (value == nullptr)
        return {};
    const auto path = juce::String::fromUTF8 (value);
    return juce::File::isAbsolutePath (path) ? path : juce::String();
}

juce::File configHome()
{
    const auto fromEnvironment = absolutePathFromEnvironment ("XDG_CONFIG_HOME");
    if (fromEnvironment.isNotEmpty())
        return juce::File (fromEnvironment);
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config");
}

bool removeIfEmpty (const juce::File& folder)
{
    // A child the listing passes over still keeps the folder: the removal fails on it.
    return folder.isDirectory() && FolderListing::children (folder, juce::File::findFilesAndDirectories).isEmpty()
           && folder.deleteFile();
}
} // namespace

juce::File userFolder (const juce::String& productKey)
{
    return configHome().getChildFile (makerFolderName).getChildFile ("Amps").getChildFile (productFolderName (productKey));
}

juce::File earlierUserFolder (const juce::String& productKey)
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Application Support")
        .getChildFile (makerFolderName)
        .getChildFile ("Amps")
        .getChildFile (productFolderName (productKey));
}

bool moveMissingEntries (const juce::File& from, const juce::File& to)
{
    if (! from.isDirectory())
        return true;
    if (! to.isDirectory() && ! to.createDirectory())
        return false;

    bool movedAll = true;
    for (const auto& entry : FolderListing::children (from, juce::File::findFilesAndDirectories))
    {
        const auto target = to.getChildFile (entry.getFileName());
        // The move stands before `&& movedAll`, so it still runs after an earlier entry has
        // failed; the other way round, one failure would skip the moves that follow.
        if (! target.exists())
            movedAll = entry.moveFileTo (target) && movedAll;
        else if (entry.isDirectory() && target.isDirectory())
            movedAll = moveMissingEntries (entry, target) && movedAll;
        else
            movedAll = false;
    }
    // `deleteFile` does not delete a folder's contents, so an entry the listing passed over makes
    // this false and keeps `from`.
    return movedAll && from.deleteFile();
}

bool moveEarlierUserFolder (const juce::String& productKey)
{
    const auto from = earlierUserFolder (productKey);
    if (! from.isDirectory())
        return true;
    // The loop below removes folders in its own condition: first "Amps", then "Tolland Rook", then
    // "Application Support", where the break stops it from reaching the user's application-data
    // folder. It ends sooner at the first parent that still holds something, and does not start
    // when an entry stayed behind.
    const bool movedAll = moveMissingEntries (from, userFolder (productKey));
    // "Amps", the maker's folder and "Application Support" go when nothing else is in them.
    for (auto parent = from.getParentDirectory(); movedAll && removeIfEmpty (parent); parent = parent.getParentDirectory())
        if (parent.getFileName() == "Application Support")
            break;
    return movedAll;
}

juce::Array<juce::File> factoryFolderCandidates (const juce::String& productKey)
{
    const auto slug = productSlug (productKey);
    juce::Array<juce::File> candidates;
    const auto fromEnvironment = absolutePathFromEnvironment ("VESPER_FACTORY_DIR");
    if (fromEnvironment.isNotEmpty())
        candidates.add (juce::File (fromEnvironment));
    const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    // A program at /opt/x/bin/app gives /opt/x/share, then the slug and "Factory": the sibling is
    // taken of the "bin" folder, not of the program.
    if (program != juce::File())
        candidates.add (program.getParentDirectory().getSiblingFile ("share").getChildFile (slug).getChildFile ("Factory"));
    candidates.add (juce::File ("/usr/local/share").getChildFile (slug).getChildFile ("Factory"));
    candidates.add (juce::File ("/usr/share").getChildFile (slug).getChildFile ("Factory"));
    return candidates;
}

juce::File factoryFolder (const juce::String& productKey)
{
    const auto candidates = factoryFolderCandidates (productKey);
    for (const auto& folder : candidates)
        if (folder.isDirectory())
            return folder;
    // With no candidate on disk the caller still gets a path, so it has to expect a folder that
    // does not exist.
    return candidates.isEmpty() ? juce::File() : candidates.getFirst();
}

juce::StringArray irSetEntries (const juce::File& factory, const juce::String& setName)
{
    const auto manifest = factory.getChildFile ("sets").getChildFile (juce::File::createLegalFileName (setName) + ".txt");
    // A pipe, a device or a giant in its place reads as no manifest.
    juce::StringArray lines;
    lines.addLines (BoundedFile::readText (manifest, BoundedFile::textBytes));
    juce::StringArray entries;
    for (const auto& line : lines)
    {
        const auto trimmed = line.trim();
        // Tested after trimming, so an indented "# note" is dropped as well.
        if (trimmed.isNotEmpty() && ! trimmed.startsWithChar ('#'))
            entries.add (currentFactoryIrPath (trimmed));
    }
    return entries;
}

juce::String factoryIrPath (const juce::String& category, const juce::String& fileName)
{
    return "IRs/" + category + "/" + fileName;
}

namespace
{
    juce::String text (std::string_view v) { return juce::String::fromUTF8 (v.data(), static_cast<int> (v.size())); }

    /** `path` with the group folder `from` replaced by `to`, or empty when it is not under `from`. */
    juce::String regrouped (const juce::String& path, std::string_view from, std::string_view to)
    {
        // The closing slash makes the match cover a whole folder name. From "Old" to "New", the
        // prefix "IRs/Old/" is 8 characters long and "IRs/Old/a.wav" becomes "IRs/New/a.wav",
        // while "IRs/Older/a.wav" gives an empty text.
        const auto prefix = "IRs/" + text (from) + "/";
        return path.startsWith (prefix) ? "IRs/" + text (to) + "/" + path.substring (prefix.length()) : juce::String();
    }
} // namespace

juce::String currentFactoryIrPath (const juce::String& path)
{
    const auto renamed = regrouped (path, formerNovaGroup, novaGroup);
    return renamed.isEmpty() ? path : renamed;
}

juce::String currentFactoryIrGroup (const juce::String& group)
{
    return group == text (formerNovaGroup) ? text (novaGroup) : group;
}

juce::File factoryIrFile (const juce::File& factory, const juce::String& path)
{
    const auto file = factory.getChildFile (path);
    if (file.exists())
        return file;
    // Manifest entries arrive here under the current name even when the folder on disk still has
    // the former one. If neither file exists, the path under the current name is returned.
    const auto former = regrouped (path, novaGroup, formerNovaGroup);
    if (former.isNotEmpty() && factory.getChildFile (former).exists())
        return factory.getChildFile (former);
    return file;
}
} // namespace meridian
