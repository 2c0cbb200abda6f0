#pragma once

#include "appkit/about/VersionBadge.h"
#include "face/console/PresetMenuModel.h"
#include "face/console/SectionContext.h"
#include "face/widgets/Emblem.h"
#include "face/widgets/Legend.h"
#include "processor/channels/Presets.h"

#include <memory>

namespace meridian::face
{
/** The console's status read-outs: the version legend with its hidden badge, the CPU, memory
    and preset legends, the preset menu and the lit emblem. Message thread. */
class StatusSection
{
public:
    explicit StatusSection (const SectionContext& context);

    /** The emblem on the board, clickable to the product's page. */
    void addEmblem (juce::Component& board);
    /** The version, CPU, memory and preset legends on the board, the badge hidden on the editor. */
    void addReadouts (juce::Component& board);
    /** The status tick's share: the preset legend, the CPU figure and, every fourth tick, the
        memory figure. */
    void tick();

    void refreshPresetLegend();
    /** The preset legend's menu; empty in an edition without channels. */
    void fillPresetMenu (juce::PopupMenu& menu);
    void showPresetMenu();
    /** Carries a preset choice on: its prompt, confirmation or message box. */
    void followPreset (PresetMenuModel::Next next);
    void showAbout();
    void showLoadBreakdown();

    /** The first of `first` and the places' reading colour that is not transparent, else the words. */
    juce::Colour readingColour (juce::Colour first = {}) const;

    Emblem emblem;
    Legend versionLegend;
    quillmark::appkit::VersionBadge versionBadge; // a hidden child of the editor; shows the about panel
    Legend loadLegend, memoryLegend, presetLegend;
    std::unique_ptr<channels::Presets> presets; // null in an edition without channels

private:
    AmpProcessor& processor;
    const ConsolePlaces& places;
    const ConsoleLook& look;
    SectionHost& host;
    int ticks = 0;
};
} // namespace meridian::face
