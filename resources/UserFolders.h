#pragma once

#include <juce_core/juce_core.h>

namespace meridian
{
/** The product's user folder: the user's application-data folder, "Application Support",
    the maker's folder "Tolland Rook", then "Amps/" and the product's display name (the key
    itself when the key has no product row). Nothing is created on disk. */
juce::File userFolder (const juce::String& productKey);

/** Where the product's installed content may lie, in order: the common application-data
    folder, "Application Support", the maker's folder, "Amps/" + display name, "Factory". */
juce::Array<juce::File> factoryFolderCandidates (const juce::String& productKey);

/** The first candidate that exists as a folder, else the first candidate. */
juce::File factoryFolder (const juce::String& productKey);

/** The lines of the set manifest "sets/<legal name>.txt" of a Factory folder, trimmed,
    without empty lines and "#" comments; empty when the file is missing. */
juce::StringArray irSetEntries (const juce::File& factory, const juce::String& setName);

/** "IRs/<category>/<file>". */
juce::String factoryIrPath (const juce::String& category, const juce::String& fileName);
} // namespace meridian
