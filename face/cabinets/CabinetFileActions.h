#pragma once

#include <juce_core/juce_core.h>

namespace meridian
{
class AmpProcessor;
}

namespace meridian::channels
{
class Channels;
}

namespace meridian::face
{
class CabinetChooser;
class CabinetImportHost;

/** The cabinet sheet's Rename, Remove and Save on the cabinet in use. Rename and Remove
    touch only the player's own files inside the IR folder; Save copies any cabinet out.
    Each asks first (prompt, question, chooser) and acts in the answer's callback, which does
    nothing once this object is gone. Message thread. */
class CabinetFileActions
{
public:
    CabinetFileActions (AmpProcessor& processor, channels::Channels& channels, CabinetImportHost& host, CabinetChooser& chooser);

    /** Asks for a new name for the user cabinet in use, then `rename`. */
    void renameCab();
    /** Asks whether the user cabinet in use goes to the Trash, then `remove`. */
    void removeCab();
    /** Opens the save chooser for the cabinet in use, then `saveTo`. */
    void saveCab();

    /** Renames a user cabinet file to the cleaned `text` with the file's own extension, in
        one history transaction. Every channel that plays this file (and the live cabinet
        when it is this file) follows the new name; channels playing a file of the same name
        elsewhere keep theirs. On failure the "Not renamed" box; the file stays. */
    bool rename (const juce::File& file, const juce::String& text);

    /** Moves a user cabinet file to the Trash and selects the cabinet now at its place. When
        the Trash refuses it, the "Not removed" box, and the list stays as it was. */
    bool remove (const juce::File& file);

    /** Copies a cabinet file to `destination` and remembers its folder as "cab_folder"; the
        "Not saved" box when the copy fails. */
    bool saveTo (const juce::File& cabinet, const juce::File& destination);

    /** The file Save suggests: key "-IR-" display name and extension, in `folder`. */
    [[nodiscard]] static juce::File suggestedSaveFile (const juce::File& folder, const juce::String& productKey, const juce::File& cabinet);

private:
    int indexOfFile (const juce::File& file) const;
    bool isUserEntry (int index) const;
    bool isMovableUserFile (const juce::File& file) const;
    bool renameInside (const juce::File& file, const juce::String& text);
    void repointChannels (int index, const juce::String& oldName, const juce::String& newName);

    AmpProcessor& processor;
    channels::Channels& channels;
    CabinetImportHost& host;
    CabinetChooser& chooser;
    JUCE_DECLARE_WEAK_REFERENCEABLE (CabinetFileActions)
};
} // namespace meridian::face
