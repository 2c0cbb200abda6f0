/*
 * Lists one folder by reading its raw entries and passing each through filters in turn: name,
 * hidden flag, kind, then wildcard.
 */
#include "resources/FolderListing.h"

#include "resources/Utf8.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <string_view>

namespace meridian
{
juce::Array<juce::File> FolderListing::children (const juce::File& folder, int whatToLookFor, const juce::String& wildcards)
{
    juce::Array<juce::File> found;
    // The deleter closes the directory on every way out, and is not called when opendir gave null.
    const std::unique_ptr<DIR, int (*) (DIR*)> listing { opendir (folder.getFullPathName().toRawUTF8()), closedir };
    if (listing == nullptr)
        return found;

    // Not getChildFile, which takes a name starting with "~" for a home folder.
    const auto parent = juce::File::addTrailingSeparator (folder.getFullPathName());
    juce::StringArray patterns;
    // A separator inside quotes does not split a pattern. Trimming comes first so that blank
    // pieces are dropped too; with no pattern left, nothing is listed.
    patterns.addTokens (wildcards, ";,", "\"'");
    patterns.trim();
    patterns.removeEmptyStrings();

    while (const auto* entry = readdir (listing.get()))
    {
        const std::string_view name { entry->d_name };
        if (name == "." || name == ".." || ! isValidUtf8 (name))
            continue;
        if ((whatToLookFor & juce::File::ignoreHiddenFiles) != 0 && name.front() == '.')
            continue;
        const auto text = juce::String::fromUTF8 (name.data(), static_cast<int> (name.size()));
        const auto child = juce::File::createFileWithoutCheckingPath (parent + text);
        struct stat info {};
        // When stat fails, as on a dangling link, the child counts as a file.
        const bool isFolder = stat (child.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode);
        if ((whatToLookFor & (isFolder ? juce::File::findDirectories : juce::File::findFiles)) == 0)
            continue;
        for (const auto& pattern : patterns)
            if (text.matchesWildcard (pattern, false))
            {
                found.add (child);
                // One match is enough: going on would add the child twice for "*.wav;*".
                break;
            }
    }
    return found;
}
} // namespace meridian
