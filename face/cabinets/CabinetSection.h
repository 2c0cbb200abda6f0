#pragma once

#include "face/cabinets/CabinetChooser.h"
#include "face/cabinets/CabinetFileActions.h"
#include "face/cabinets/CabinetImport.h"
#include "face/console/SectionContext.h"
#include "face/widgets/Legend.h"
#include "face/widgets/PlateSlider.h"

#include <memory>

namespace meridian::face
{
class CabinetImportHost;

/** The cabinet on the face: the cabinet slider's steps and place, the cabinet legend, the
    drawn-cabinet menu, the cabinet sheet, and the import and file keys with their chooser, made
    on first use. Message thread. */
class CabinetSection
{
public:
    CabinetSection (const SectionContext& context, PlateSlider& slider, CabinetImportHost& importHost);
    ~CabinetSection();

    /** The cabinet legend on the board, clicks passing through, hidden in a face without effects;
        the slider's menu and steps. */
    void addLegend (juce::Component& board);

    /** Whether the cabinet slider steps through drawn cabinets (or the edition has no channels). */
    bool isDrawnCabinetMode() const;
    void refreshCabLegend();
    /** Re-steps the cabinet slider for the current list (keeping its step); the caller then
        refreshes the channel face. */
    void restep();
    /** Puts the cabinet slider on the channel's cabinet. */
    void placeCabSlider();
    void fillDrawnCabs (juce::PopupMenu& menu);
    void showDrawnCabs();
    void showCabs();
    void addCabinets (const juce::StringArray& files);

    /** Null in an edition without channels. */
    CabinetImport* cabinetImport();
    CabinetFileActions* cabinetFileActions();

    Legend cabLegend;
    juce::String cabTitle, cabSubtitle;
    std::unique_ptr<CabinetChooser> chooser; // the system's file chooser unless set before first use

private:
    AmpProcessor& processor;
    channels::Engine* const engine;
    const ConsolePlaces& places;
    const ConsoleLook& look;
    ConsoleBindings& bindings;
    PlateSlider& slider;
    CabinetImportHost& importHost;
    SectionHost& host;
    std::unique_ptr<CabinetImport> import;
    std::unique_ptr<CabinetFileActions> actions;
};
} // namespace meridian::face
