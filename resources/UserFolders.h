#pragma once

#include <juce_core/juce_core.h>

namespace meridian
{
/** The product's user folder: `$XDG_CONFIG_HOME` (`~/.config` when unset or not absolute),
    the maker's folder "Tolland Rook", then "Amps/" and the product's display name (the key
    itself when the key has no product row). Read from the environment on every call;
    nothing is created on disk. */
juce::File userFolder (const juce::String& productKey);

/** Where builds before the Linux layout kept the user folder: the framework's user
    application-data folder, then "Application Support", the maker's folder and "Amps/" +
    display name. Read only to move its files over. */
juce::File earlierUserFolder (const juce::String& productKey);

/** Moves every entry of `from` that `to` lacks into `to`, merging folders present in both;
    an entry `to` already has is never overwritten and stays behind. `from` is removed once
    empty. True when nothing was left behind (also when `from` does not exist). */
bool moveMissingEntries (const juce::File& from, const juce::File& to);

/** Moves the files of `earlierUserFolder` into `userFolder` once, on the message thread,
    before anything reads the user folder; emptied parent folders of the old place go too. */
bool moveEarlierUserFolder (const juce::String& productKey);

/** Where the product's installed content may lie, in order: `$VESPER_FACTORY_DIR` when set,
    "../share/<slug>/Factory" beside the running program, then "/usr/local/share/<slug>/Factory"
    and "/usr/share/<slug>/Factory" (slug: the product row's, else the key in lower case). */
juce::Array<juce::File> factoryFolderCandidates (const juce::String& productKey);

/** The first candidate that exists as a folder, else the first candidate. */
juce::File factoryFolder (const juce::String& productKey);

/** The lines of the set manifest "sets/<legal name>.txt" of a Factory folder, trimmed,
    without empty lines and "#" comments, each as `currentFactoryIrPath` names it; empty when
    the file is missing, not a regular file or over `BoundedFile::textBytes`. */
juce::StringArray irSetEntries (const juce::File& factory, const juce::String& setName);

/** "IRs/<category>/<file>". */
juce::String factoryIrPath (const juce::String& category, const juce::String& fileName);

/** A factory path as this edition names it: "IRs/Orange PPC212V/<file>", as earlier Factory
    folders list it, is "IRs/Nova 2x12/<file>"; any other path is returned as it is. */
juce::String currentFactoryIrPath (const juce::String& path);

/** A folder of factory files as this edition names it: "Orange PPC212V" is "Nova 2x12". */
juce::String currentFactoryIrGroup (const juce::String& group);

/** The file of a factory path in a Factory folder: the child at the path, or, for a
    "Nova 2x12" file that is not there, the same file under "Orange PPC212V" when a folder
    written before the rename holds it there. */
juce::File factoryIrFile (const juce::File& factory, const juce::String& path);
} // namespace meridian
