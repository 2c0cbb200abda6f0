/*
 * Removes repeated packages and puts devices in display order. orderForPresentation works on
 * indices into the incoming array: top-level devices are grouped by family, once for factory and
 * once for user entries, and devices in folders go into a tree. Groups and tree are sorted,
 * flattened to one index list, and the entries are moved out in that order at the end. Nothing may
 * move or resize the array before then, since the indices and the pointers used for naming refer
 * to it.
 */
#include "capture/devices/detail/DeviceOrdering.h"

#include <algorithm>

namespace meridian::device::detail
{
namespace
{
using Pack = DeviceLibrary::Pack;
using Group = DeviceLibrary::Group;
using FolderNode = DeviceLibrary::FolderNode;

// The false argument makes the comparison ignore case; natural order puts "Amp 2" before "Amp 10".
int naturalCompare (const juce::String& a, const juce::String& b) { return a.compareNatural (b, false); }

// Later entry wins over the current survivor?
bool newcomerWins (const Pack& survivor, const Pack& newcomer)
{
    // The rules are tried in turn, and a later one counts just when the earlier ones tie: an older
    // factory package still beats a newer user one. On a full tie the survivor stays.
    if (survivor.factory != newcomer.factory)
        return newcomer.factory;
    if (survivor.modified != newcomer.modified)
        return newcomer.modified > survivor.modified;
    return std::string (newcomer.name.toRawUTF8()) < std::string (survivor.name.toRawUTF8());
}

/** Words split at every space, tab, CR and LF; empty words kept; no words for "". */
std::vector<juce::String> wordsOf (const juce::String& text)
{
    // Keeping empty words makes spacing part of the comparison in groupName: "A  B" with two
    // spaces gives "A", "" and "B", which shares just "A" with "A B".
    std::vector<juce::String> words;
    if (text.isEmpty())
        return words;
    juce::String current;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
        {
            words.push_back (current);
            current.clear();
        }
        else
        {
            current += juce::String::charToString (c);
        }
    }
    // The last word has no separator after it, so it is added here; text ending in a space yields
    // a final empty word.
    words.push_back (current);
    return words;
}

void sortMembers (const juce::Array<Pack>& entries, Group& group)
{
    std::sort (group.members.begin(), group.members.end(), [&entries] (int a, int b) {
        const auto& ea = entries.getReference (a);
        const auto& eb = entries.getReference (b);
        // Tone class ranks above the name, so names decide the order within one class.
        if (ea.toneClass != eb.toneClass)
            return ea.toneClass < eb.toneClass;
        return naturalCompare (ea.name, eb.name) < 0;
    });
}

void sortGroupsByName (std::vector<Group>& groups)
{
    std::stable_sort (groups.begin(), groups.end(),
                      [] (const Group& a, const Group& b) { return naturalCompare (a.name, b.name) < 0; });
}

std::vector<Group> topLevelGroups (const juce::Array<Pack>& entries, bool factoryPass)
{
    std::vector<Group> groups;
    std::vector<juce::String> keys;
    for (int i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries.getReference (i);
        if (entry.factory != factoryPass || ! entry.folders.isEmpty())
            continue;
        // A device without a family gets a key of its own, control character 1 followed by its
        // index, so such devices are not grouped with one another.
        const auto key = entry.familyId.isNotEmpty() ? entry.familyId : juce::String::charToString (1) + juce::String (i);
        const auto it = std::find (keys.begin(), keys.end(), key);
        if (it == keys.end())
        {
            keys.push_back (key);
            groups.push_back ({ {}, { i } });
        }
        else
        {
            // keys and groups grow together, so a position in one is valid in the other.
            groups[(size_t) (it - keys.begin())].members.push_back (i);
        }
    }

    for (auto& group : groups)
    {
        // Sorting comes before naming because groupName falls back on the first member, and the
        // name has to exist before the groups are sorted by it.
        sortMembers (entries, group);
        std::vector<const Pack*> members;
        for (const int index : group.members)
            members.push_back (&entries.getReference (index));
        group.name = groupName (members);
    }
    sortGroupsByName (groups);
    return groups;
}

void sortTree (std::vector<FolderNode>& nodes)
{
    std::stable_sort (nodes.begin(), nodes.end(),
                      [] (const FolderNode& a, const FolderNode& b) { return naturalCompare (a.name, b.name) < 0; });
    for (auto& node : nodes)
    {
        sortGroupsByName (node.groups);
        sortTree (node.folders);
    }
}

FolderNode folderTree (const juce::Array<Pack>& entries)
{
    FolderNode root;
    for (int i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries.getReference (i);
        if (entry.folders.isEmpty())
            continue;
        auto* node = &root;
        for (const auto& folder : entry.folders)
        {
            // Folder names are matched exactly, so "Clean" and "clean" become two nodes, although
            // the later sort ignores case.
            auto it = std::find_if (node->folders.begin(), node->folders.end(),
                                    [&folder] (const FolderNode& n) { return n.name == folder; });
            if (it == node->folders.end())
            {
                node->folders.push_back ({ folder, {}, {} });
                // push_back may have reallocated the list and invalidated the iterator, so it is
                // taken again. The node pointer stays valid, as just its child list grew.
                it = node->folders.end() - 1;
            }
            node = &*it;
        }
        // Inside folders each device forms a group of its own, so families are not gathered there.
        node->groups.push_back ({ entry.displayName(), { i } });
    }
    sortTree (root.folders);
    return root;
}

void appendGroups (const std::vector<Group>& groups, std::vector<int>& order)
{
    for (const auto& group : groups)
        order.insert (order.end(), group.members.begin(), group.members.end());
}

void appendTree (const std::vector<FolderNode>& nodes, std::vector<int>& order)
{
    for (const auto& node : nodes)
    {
        // A folder's own devices come before those of its sub-folders.
        appendGroups (node.groups, order);
        appendTree (node.folders, order);
    }
}
} // namespace

juce::String groupName (const std::vector<const Pack*>& sortedMembers)
{
    if (sortedMembers.empty())
        return {};

    // The first name's words are cut back to the prefix shared with each further name: "Rig A
    // Clean" and "Rig A Lead" leave "Rig A". A single member keeps its whole name.
    auto common = wordsOf (sortedMembers.front()->displayName());
    for (size_t m = 1; m < sortedMembers.size(); ++m)
    {
        const auto words = wordsOf (sortedMembers[m]->displayName());
        size_t shared = 0;
        while (shared < common.size() && shared < words.size() && common[shared] == words[shared])
            ++shared;
        common.resize (shared);
    }

    juce::StringArray kept;
    // Blank words took part in the comparison but are dropped from the result, so the name is
    // joined with single spaces.
    for (const auto& word : common)
        if (word.trim().isNotEmpty())
            kept.add (word);
    if (! kept.isEmpty())
        return kept.joinIntoString (" ");

    const auto& first = *sortedMembers.front();
    if (first.familyId.isNotEmpty()) return first.familyId;
    if (first.name.isNotEmpty()) return first.name;
    return first.alias;
}

juce::Array<Pack> removeDuplicatePackages (juce::Array<Pack>&& entries)
{
    juce::Array<Pack> survivors;
    for (auto& entry : entries)
    {
        // Loose entries and those without a rig id cannot be matched, so all of them are kept.
        if (entry.loose || entry.rigId.isEmpty())
        {
            survivors.add (std::move (entry));
            continue;
        }
        // The result is a pointer into survivors, so it must be used before the next add, which
        // may reallocate the storage.
        auto* match = std::find_if (survivors.begin(), survivors.end(), [&entry] (const Pack& s) {
            return ! s.loose && s.rigId == entry.rigId;
        });
        if (match == survivors.end())
            survivors.add (std::move (entry));
        else if (newcomerWins (*match, entry))
            *match = std::move (entry);
    }
    return survivors;
}

juce::Array<Pack> orderForPresentation (juce::Array<Pack>&& entries)
{
    std::vector<int> order;
    order.reserve ((size_t) entries.size());
    // An entry without folders falls into exactly one of the two passes, and one with folders goes
    // into the tree. Each index therefore occurs once in order, which the moves below depend on: a
    // repeated index would move from an emptied entry.
    appendGroups (topLevelGroups (entries, true), order);
    appendGroups (topLevelGroups (entries, false), order);
    appendTree (folderTree (entries).folders, order);

    juce::Array<Pack> result;
    result.ensureStorageAllocated ((int) order.size());
    for (const int index : order)
        result.add (std::move (entries.getReference (index)));
    return result;
}
} // namespace meridian::device::detail
