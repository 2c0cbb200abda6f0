#pragma once

#include <juce_core/juce_core.h>

namespace meridian::face
{
/** The user's home Trash in the layout file managers on Linux share:
    "$XDG_DATA_HOME/Trash" (else "~/.local/share/Trash") with its folders "files" and "info",
    made (private to the user) when they are missing. A moved item gets a ".trashinfo" record
    of its old path and the time, so file managers can put it back. Message thread. */
class FreedesktopTrash
{
public:
    static juce::File homeTrash();

    /** Moves an existing file or folder into the Trash. False when it could not be moved;
        then the item stays where it was and no record is left behind. */
    [[nodiscard]] static bool moveToTrash (const juce::File& item);

    /** The path as a trash record writes it: UTF-8, every byte but A-Z a-z 0-9 "-._~/" as %XX. */
    [[nodiscard]] static juce::String encodedPath (const juce::String& path);
};
} // namespace meridian::face
