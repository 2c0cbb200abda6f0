#pragma once

#include "capture/devices/PackRecords.h"

#include <juce_core/juce_core.h>

#include <string>
#include <string_view>
#include <vector>

namespace meridian::device
{
/** The library of devices the player can load: capture packages (a ".meridianrig.zip"
    archive or a folder with a rig.json) and single capture files, found in the
    edition's factory folder (set list items only) and the user's "Devices" folder.
    Message thread; reads the file system afresh on every call and keeps no state. */
class DeviceLibrary
{
public:
    enum ToneClass : int { toneClean = 0, toneEdge = 1, toneCrunch = 2, toneHiGain = 3, toneModern = 4 };
    enum GearSlot : int { pedal = 0, amp = 1, unset = 2, other = 3 };

    /** One listed device; a value that owns its rig description. */
    struct Pack
    {
        using Rig = device::Rig;
        using Stage = device::Stage;
        using FilterSpec = device::FilterSpec;
        using CaptureSet = device::CaptureSet;
        using Control = device::Control;
        using CaptureFile = device::CaptureFile;
        using StoredCleanMatch = device::StoredCleanMatch;
        using Tone = device::Tone;
        using Grid = device::Grid;
        using Trusted = device::Trusted;
        using TonePosition = device::TonePosition;
        using Band = device::Band;
        using ToneSection = device::ToneSection;
        using Blend = device::Blend;
        using BlendPosition = device::BlendPosition;

        juce::String name;
        juce::String alias;
        juce::String path;
        bool zipped = false;
        bool loose = false;
        bool factory = false;
        int toneClass = toneClean;
        int gearSlot = unset;
        juce::String rigId;
        juce::String familyId;
        juce::StringArray folders;
        juce::int64 modified = 0; // ms since 1970; 0 for single capture files
        Rig rig;

        /** `name`, or `alias` when `name` is empty. */
        [[nodiscard]] const juce::String& displayName() const noexcept { return name.isEmpty() ? alias : name; }
    };

    // Working records of the ordering step.
    struct Group
    {
        juce::String name;
        std::vector<int> members;
    };

    struct FolderNode
    {
        juce::String name;
        std::vector<Group> groups;
        std::vector<FolderNode> folders;
    };

    /** An item the scan did not list, and why. */
    struct Skipped
    {
        juce::String path;
        juce::String reason;
    };
    using SkipList = std::vector<Skipped>;

    /** The whole scan for an edition, by its product key ("VesperAmp"). Creates the
        "Devices" folder when it is missing. `kindFilter` 2 keeps every slot; another
        value keeps entries of that slot or of no slot. Each item it does not list goes to the
        edition's problem log (once per run) and, when given, to `skipped`. */
    [[nodiscard]] static juce::Array<Pack> scan (const juce::String& productKey, int kindFilter, SkipList* skipped = nullptr);

    /** The name a package file or folder is listed by: its file name up to the first dot. */
    [[nodiscard]] static juce::String packageNameOf (const juce::File& item);

    /** The scan of the two roots with duplicate removal, slot filtering and ordering. */
    [[nodiscard]] static juce::Array<Pack> scanRoots (int kindFilter, const juce::File& factoryFolder,
                                                      const juce::File& devicesFolder, const juce::StringArray& setList,
                                                      SkipList* skipped = nullptr);

    /** Appends the entries of `folder` and, while `depth` is above 0, of its sub-folders.
        With a set list, only children whose file name is one of its lines are taken. Each real
        folder is entered once, and outside the factory no link leading out of `folder` is followed. */
    static void scanFolder (const juce::File& folder, bool isFactory, juce::Array<Pack>& entries,
                            const juce::StringArray& folders, int depth, const juce::StringArray* setList,
                            SkipList* skipped = nullptr);

    [[nodiscard]] static int parseToneClass (std::string_view text);
    [[nodiscard]] static int parseGearSlot (std::string_view text);
};

/** The value stored under `key`, or the empty string. */
[[nodiscard]] std::string metaValue (const TextMap& metadata, const std::string& key);
} // namespace meridian::device
