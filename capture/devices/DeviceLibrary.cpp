/*
 * Builds the device list by walking two folder roots and turning what it finds into Pack entries.
 * scan prepares the roots and the set list, scanRoots walks the factory root and then the user
 * root into one array, and scanWithin sorts the children into packages, single captures and
 * folders to descend into. A package without a readable rig.json that has a stage is recorded as
 * skipped, while a single capture gets an entry even when its metadata is empty. Filtering,
 * duplicate removal and ordering run once both roots are in the array.
 */
#include "capture/devices/DeviceLibrary.h"

#include "resources/FolderListing.h"
#include "resources/RefusalLog.h"
#include "resources/UserFolders.h"
#include "capture/devices/CaptureMetadataReader.h"
#include "capture/devices/PackMemberReader.h"
#include "capture/devices/RigReader.h"
#include "capture/devices/detail/DeviceOrdering.h"
#include "capture/devices/detail/ScanBounds.h"

namespace meridian::device
{
namespace
{
using Pack = DeviceLibrary::Pack;

// Levels below the "Devices" folder: items in a folder eight levels down are still listed, but its
// plain sub-folders are not entered.
constexpr int userFolderDepth = 8;

juce::String fromBytes (const std::string& bytes) { return juce::String::fromUTF8 (bytes.data(), (int) bytes.size()); }

std::string lowerTrimmed (std::string_view text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size()).trim().toLowerCase().toStdString();
}

void noteSkipped (DeviceLibrary::SkipList* skipped, const juce::File& item, const juce::String& reason)
{
    if (skipped != nullptr)
        skipped->push_back ({ item.getFullPathName(), reason });
}

// Has no failure path: with empty metadata the entry takes the file's name, toneClean and the
// unset slot.
void addCaptureEntry (const juce::File& file, bool isFactory, const juce::StringArray& folders, juce::Array<Pack>& entries)
{
    const auto metadata = CaptureMetadataReader::read (file).metadata;
    const auto value = [&metadata] (const char* key) { return metaValue (metadata, key); };

    Pack entry;
    entry.path = file.getFullPathName();
    entry.loose = true;
    entry.factory = isFactory;
    entry.folders = folders;
    entry.toneClass = DeviceLibrary::parseToneClass (value ("tone_type"));
    const auto slot = value ("slot");
    // "slot" wins over "gear_type" whenever it holds text; without it, a "gear_type" of "preamp"
    // gives amp.
    entry.gearSlot = DeviceLibrary::parseGearSlot (slot.empty() ? value ("gear_type") : slot);
    const auto gearModel = value ("gear_model");
    entry.name = gearModel.empty() ? file.getFileNameWithoutExtension() : fromBytes (gearModel);
    entry.alias = fromBytes (value ("alias")).trim();

    // Read only after name and alias are set, since it picks between them.
    const auto displayName = entry.displayName().toStdString();
    // Gives a single file the same shape as a package: a rig of one stageNam stage with one
    // capture. The capture's file name is only a label for reading, as readPackMember takes a
    // loose entry's bytes from its path.
    Stage stage;
    stage.kind = stageNam;
    stage.toneType = value ("tone_type");
    stage.circuit = value ("device");
    stage.captures.title = displayName;
    CaptureFile capture;
    capture.file = file.getFileName().toStdString();
    stage.captures.files.push_back (std::move (capture));
    entry.rig.name = displayName;
    entry.rig.stages.push_back (std::move (stage));

    entries.add (std::move (entry));
}

void addPackageEntry (const juce::File& item, bool isZip, bool isFactory, const juce::StringArray& folders,
                      juce::Array<Pack>& entries, DeviceLibrary::SkipList* skipped)
{
    Pack entry;
    entry.path = item.getFullPathName();
    entry.zipped = isZip;
    entry.factory = isFactory;
    entry.folders = folders;
    entry.modified = item.getLastModificationTime().toMilliseconds();

    // The read goes by entry.path and entry.zipped, so both must be set before it.
    const auto read = readPackMemberWithFault (entry, "rig.json");
    // Empty bytes have two causes: a failed read, which brings a fault text, and a rig.json of
    // zero length, which brings none.
    if (read.bytes.isEmpty())
    {
        noteSkipped (skipped, item, read.fault.isEmpty() ? juce::String ("rig.json: empty") : "rig.json: " + read.fault);
        return;
    }

    bool ok = false;
    entry.rig = readRig ({ static_cast<const char*> (read.bytes.getData()), read.bytes.getSize() }, ok);
    if (! ok || entry.rig.stages.empty())
    {
        noteSkipped (skipped, item, ok ? "rig.json: no stage" : "rig.json: rejected");
        return;
    }

    entry.name = DeviceLibrary::packageNameOf (item);
    entry.alias = fromBytes (entry.rig.name).trim();
    entry.rigId = fromBytes (entry.rig.rigId).trim();
    entry.familyId = fromBytes (entry.rig.familyId).trim();
    // A name that starts with a dot, such as ".meridianrig.zip", leaves nothing before the first
    // dot, so the rig's own name stands in.
    if (entry.name.isEmpty())
        entry.name = entry.alias;

    // The first stage that is not stageOther decides tone class and slot. When there is none, the
    // entry keeps toneClean and unset.
    for (const auto& stage : entry.rig.stages)
    {
        if (stage.kind == stageOther)
            continue;
        entry.toneClass = DeviceLibrary::parseToneClass (stage.toneType);
        entry.gearSlot = DeviceLibrary::parseGearSlot (stage.slot);
        break;
    }
    entries.add (std::move (entry));
}

void scanWithin (detail::ScanBounds& bounds, const juce::File& folder, bool isFactory, juce::Array<Pack>& entries,
                 const juce::StringArray& folders, int depth, const juce::StringArray* setList,
                 DeviceLibrary::SkipList* skipped)
{
    if (! folder.isDirectory())
        return;

    const auto children = FolderListing::children (folder, juce::File::findFilesAndDirectories);
    for (const auto& child : children)
    {
        const auto fileName = child.getFileName();
        // The match is case-sensitive, and an unlisted item leaves no skip record.
        if (setList != nullptr && ! setList->contains (fileName, false))
            continue;

        // Factory set-list items are the edition's own; a user's link may lead anywhere.
        if (! isFactory && child.isSymbolicLink() && ! bounds.holds (child))
        {
            noteSkipped (skipped, child, "link out of the scanned folder");
            continue;
        }

        const bool isFile = child.existsAsFile();
        const bool isDirectory = child.isDirectory();
        const bool isZip = isFile && fileName.endsWithIgnoreCase (".meridianrig.zip");
        // A folder with a rig.json counts as one package and is not descended into, so captures
        // inside it are not listed singly.
        const bool isFolderPackage = isDirectory && child.getChildFile ("rig.json").existsAsFile();

        if (isZip || isFolderPackage)
        {
            addPackageEntry (child, isZip, isFactory, folders, entries, skipped);
        }
        else if (isFile)
        {
            const auto extension = child.getFileExtension();
            if (extension.equalsIgnoreCase (".nam") || extension.equalsIgnoreCase (".namz"))
                addCaptureEntry (child, isFactory, folders, entries);
        }
        else if (isDirectory && depth > 0 && bounds.enter (child))
        {
            // A copy, so that the added name reaches this branch only and not the siblings that
            // follow.
            auto inner = folders;
            inner.add (fileName);
            // The set list is not handed down: it applies to the top folder's direct children.
            scanWithin (bounds, child, isFactory, entries, inner, depth - 1, nullptr, skipped);
        }
    }
}
} // namespace

std::string metaValue (const TextMap& metadata, const std::string& key)
{
    const auto it = metadata.find (key);
    return it == metadata.end() ? std::string() : it->second;
}

// Unknown and empty texts both give toneClean; " Hi-Gain " is trimmed and lowered to "hi-gain" and
// gives toneHiGain.
int DeviceLibrary::parseToneClass (std::string_view text)
{
    const auto t = lowerTrimmed (text);
    if (t == "edge") return toneEdge;
    if (t == "crunch") return toneCrunch;
    if (t == "hi-gain" || t == "high-gain") return toneHiGain;
    if (t == "modern") return toneModern;
    return toneClean;
}

// Empty and unknown differ here: no text gives unset, which passes any kind filter, while an
// unrecognised word gives other, which scanRoots removes.
int DeviceLibrary::parseGearSlot (std::string_view text)
{
    const auto t = lowerTrimmed (text);
    if (t.empty()) return unset;
    if (t == "pedal") return pedal;
    if (t == "amp" || t == "preamp") return amp;
    return other;
}

void DeviceLibrary::scanFolder (const juce::File& folder, bool isFactory, juce::Array<Pack>& entries,
                                const juce::StringArray& folders, int depth, const juce::StringArray* setList,
                                SkipList* skipped)
{
    // New bounds for each call, so the record of entered folders covers one root and is not shared
    // between the two.
    detail::ScanBounds bounds (folder);
    scanWithin (bounds, folder, isFactory, entries, folders, depth, setList, skipped);
}

juce::Array<DeviceLibrary::Pack> DeviceLibrary::scanRoots (int kindFilter, const juce::File& factoryFolder,
                                                           const juce::File& devicesFolder,
                                                           const juce::StringArray& setList, SkipList* skipped)
{
    juce::Array<Pack> entries;
    // Depth 0 keeps the factory scan to direct children, and as the list pointer is not null, an
    // empty set list admits no factory item.
    scanFolder (factoryFolder, true, entries, {}, 0, &setList, skipped);
    scanFolder (devicesFolder, false, entries, {}, userFolderDepth, nullptr, skipped);

    entries.removeIf ([] (const Pack& p) { return p.gearSlot == other; });
    entries = detail::removeDuplicatePackages (std::move (entries));
    // With kindFilter 1, amp and unset entries stay and pedals go. This runs after duplicate
    // removal, so entries of the filtered slots still take part in that step.
    if (kindFilter != 2)
        entries.removeIf ([kindFilter] (const Pack& p) { return p.gearSlot != unset && p.gearSlot != kindFilter; });
    return detail::orderForPresentation (std::move (entries));
}

// The cut is at the first dot even in a folder's name: "Lead 2.5" is listed as "Lead 2".
juce::String DeviceLibrary::packageNameOf (const juce::File& item) { return item.getFileName().upToFirstOccurrenceOf (".", false, false).trim(); }

juce::Array<DeviceLibrary::Pack> DeviceLibrary::scan (const juce::String& productKey, int kindFilter, SkipList* skipped)
{
    const auto devicesFolder = userFolder (productKey).getChildFile ("Devices");
    if (! devicesFolder.isDirectory())
        (void) devicesFolder.createDirectory(); // a failure leaves the user root empty

    const auto factory = factoryFolder (productKey);
    juce::StringArray setList;
    // Set lines may carry a path, but the scan compares bare file names: "amps/Lead.nam" becomes
    // "Lead.nam", and a line without a slash stays whole.
    for (const auto& line : irSetEntries (factory, productKey))
        setList.add (line.fromLastOccurrenceOf ("/", false, false));
    // Collected locally, so that refusals reach the log even when the caller passes no list.
    SkipList refused;
    auto entries = scanRoots (kindFilter, factory, devicesFolder, setList, &refused);
    for (const auto& item : refused)
        (void) RefusalLog::note (productKey, juce::File (item.path), item.reason);
    if (skipped != nullptr)
        skipped->insert (skipped->end(), refused.begin(), refused.end());
    return entries;
}
} // namespace meridian::device
