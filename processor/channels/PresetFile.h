#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace meridian::channels
{
/** Preset files of one edition: "<name>.<key in lower case>" in the user folder's "Presets".
    Names are made legal and safe (no path separators, no "..", no reserved device names, at
    most 128 characters); a name left empty has no file. Reading refuses what the loader must
    not install, with the reason. Message thread. */
class PresetFile
{
public:
    static constexpr std::int64_t maxFileBytes = 64 * 1024 * 1024;
    static constexpr int formatVersion = 1;

    explicit PresetFile (const juce::String& productKey);

    juce::String extension() const { return "." + key.toLowerCase(); }
    /** The presets folder, created when missing. */
    juce::File folder() const;
    /** The file name a preset name makes, or empty when the name has none. */
    juce::String fileNameFor (const juce::String& name) const;
    /** The preset's file, or a default `juce::File` when the name has none. */
    juce::File fileFor (const juce::String& name) const;

    /** A preset of the folder: its name (the file name without the extension) and its file. */
    struct Listed
    {
        juce::String name;
        juce::File file;
    };
    /** The folder's presets in natural order ignoring case ("Lead 2" before "Lead 10"). */
    std::vector<Listed> list() const;

    /** A name typed into the prompt, checked before anything is written. */
    struct NameCheck
    {
        enum Verdict { usable, replaces, refused };
        Verdict verdict = refused;
        juce::String name;     // the legal form of the typed name
        juce::String existing; // for `replaces`: the preset it names (equal ignoring case)
        juce::String message;  // why it is refused, or what it would replace
    };
    /** Makes a typed name a legal preset name: control characters and direction marks go,
        separators and ".." cannot leave the folder, over-long names are shortened. A name
        of an existing preset other than `currentName` (also one differing only in case)
        `replaces` it and needs the player's confirmation; a name with nothing left is refused. */
    NameCheck checkName (const juce::String& typed, const juce::String& currentName) const;

    struct Read
    {
        juce::ValueTree tree;
        juce::String error; // empty when `tree` may be installed
    };
    /** Parses preset text for an edition of `bass` kind. Elements nested deeper than
        `NestingDepth::maxDepth` are refused before the framework's recursive reader sees them. */
    static Read parse (const juce::String& text, bool bass);
    /** The bytes of a preset file, checked as XML text before they become a string. */
    static Read parse (const void* data, std::size_t size, bool bass);
    /** Reads only a regular file of at most `maxFileBytes`: a pipe or device is refused unopened. */
    static Read read (const juce::File& file, bool bass);

    /** The text a preset file holds ("\r\n" line ends); empty when the tree has no XML form. */
    static juce::String textOf (const juce::ValueTree& tree);
    /** Writes beside the target and renames into place; false leaves the old file as it was. */
    [[nodiscard]] static bool write (const juce::File& file, const juce::String& text);

private:
    /** `parse` of text that passed its checks. */
    static Read parseChecked (const juce::String& text, bool bass);

    juce::String key;
};
} // namespace meridian::channels
