#pragma once

#include "face/cabinets/CabinetRefusals.h"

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

/** Brings the player's impulse responses into the IR folder: dropped or chosen audio files
    (at most 8 MiB each, playable, copied under a free name), folders (their audio files, as a
    tree) and zip archives (bounded, see CabinetArchive). Then the list is rescanned, the
    first new cabinet is loaded and switched on, and what was left out is named in one
    "Not added" box. Nothing happens in an edition whose cabinets are drawn. Message thread. */
class CabinetImport
{
public:
    CabinetImport (AmpProcessor& processor, channels::Channels& channels, CabinetImportHost& host, CabinetChooser& chooser);

    /** A file the import takes: "wav;aif;aiff" not starting with ".", any folder, a ".zip". */
    [[nodiscard]] static bool isCabinetDrop (const juce::File& file);

    /** The console's drag interest test: file mode, and one of the files is a cabinet drop. */
    [[nodiscard]] bool isInterestedInFileDrag (const juce::StringArray& files) const;
    /** The console's drop handler forwards here. */
    void filesDropped (const juce::StringArray& files) { addCabinets (files); }

    /** Opens the "Add cabinets" chooser in `chooserFolder`; the chosen items go to `addCabinets`. */
    void chooseCabsToAdd();

    struct Outcome
    {
        int added = 0;      // new entries in the cabinet list
        int firstNew = -1;  // list position of the first of them
        CabinetRefusals refusals;
    };
    /** Imports full paths in order (see the class comment). */
    Outcome addCabinets (const juce::StringArray& paths);

    /** The folder the choosers open in: the setting "cab_folder" when it names a folder, else
        the documents folder, else (a home without one) the home folder. */
    [[nodiscard]] static juce::File chooserFolder (const juce::String& productKey);

private:
    bool isDrawnMode() const;
    void addAudioFile (const juce::File& file, const juce::File& irFolder, CabinetRefusals& refusals);

    AmpProcessor& processor;
    channels::Channels& channels;
    CabinetImportHost& host;
    CabinetChooser& chooser;
    JUCE_DECLARE_WEAK_REFERENCEABLE (CabinetImport)
};
} // namespace meridian::face
