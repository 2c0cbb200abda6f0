/*
 * Keeps the cabinet slider, its legend, the menu and the sheet in step with the engine's channel
 * model, which holds the actual selection. Two modes run through the code: drawn cabinets chosen
 * by slot, and IR files chosen by their index in the library. restep() sets how many positions the
 * slider has and what a step does, and placeCabSlider() moves it to the model's choice. A pick
 * goes the other way: it selects in the model, switches the cabinet on and refreshes the legend or
 * the whole channel face. The import and the file actions are built on demand around one chooser.
 */
#include "face/cabinets/CabinetSection.h"

#include "face/cabinets/NativeCabinetChooser.h"
#include "face/console/ConsoleBindings.h"
#include "face/console/ConsoleStage.h"
#include "face/console/MenuChoice.h"
#include "face/console/SectionHost.h"
#include "face/console/SectionTools.h"
#include "face/panels/CabPanel.h"
#include "processor/AmpProcessor.h"
#include "processor/channels/ChannelEngine.h"
#include "resources/ParameterIds.h"

#include <cmath>

namespace meridian::face
{
namespace
{
int drawnCabCount (channels::Engine& engine) { return static_cast<int> (engine.channels.def.cabinetSlots.size()); }
} // namespace

CabinetSection::CabinetSection (const SectionContext& context, PlateSlider& sliderIn, CabinetImportHost& importHostIn)
    : cabLegend (legendPx),
      processor (context.processor),
      engine (context.engine),
      places (context.places),
      look (context.look),
      bindings (context.bindings),
      slider (sliderIn),
      importHost (importHostIn),
      host (context.host)
{
}

CabinetSection::~CabinetSection() = default;

void CabinetSection::addLegend (juce::Component& board)
{
    inkLegend (cabLegend, look.ink);
    cabLegend.setInterceptsMouseClicks (false, false);
    board.addChildComponent (cabLegend);
    cabLegend.setVisible (places.hasEffects);
    cabLegend.setBounds (stageBounds (places.sliderNames[2]));
    // The mode is asked at each click, not once here, so the popup follows a later change of mode.
    slider.onPopup = [this] { isDrawnCabinetMode() ? showDrawnCabs() : showCabs(); };
    // Until restep() installs its own handler, a step only rewrites the legend and selects
    // nothing.
    slider.onStep = [this] (int) { refreshCabLegend(); };
}

// This is true without an engine as well, so a caller that goes on to use the engine must test the
// pointer itself.
bool CabinetSection::isDrawnCabinetMode() const { return engine == nullptr || engine->usesCabinetSlots(); }

CabinetImport* CabinetSection::cabinetImport()
{
    if (engine == nullptr)
        return nullptr;
    // Only an empty chooser is filled in, so one set beforehand is the one handed to both the
    // import and the file actions.
    if (chooser == nullptr)
        chooser = std::make_unique<NativeCabinetChooser>();
    if (import == nullptr)
        import = std::make_unique<CabinetImport> (processor, engine->channels, importHost, *chooser);
    return import.get();
}

CabinetFileActions* CabinetSection::cabinetFileActions()
{
    // This call also makes the chooser that is dereferenced below, so it has to come first. It
    // gives null without an engine.
    if (cabinetImport() == nullptr)
        return nullptr;
    if (actions == nullptr)
        actions = std::make_unique<CabinetFileActions> (processor, engine->channels, importHost, *chooser);
    return actions.get();
}

void CabinetSection::addCabinets (const juce::StringArray& files)
{
    if (auto* cabinets = cabinetImport())
        cabinets->filesDropped (files);
}

void CabinetSection::refreshCabLegend()
{
    juce::String subtitle;
    const bool on = bindings.plainValue (ids::cabOn) > 0.5f;
    if (! on)
        subtitle = "OFF";
    else if (engine != nullptr && isDrawnCabinetMode())
        subtitle = engine->channels.cabinetSlotLabel (engine->channels.activeCabinetSlot());
    else if (engine != nullptr)
    {
        const auto& files = engine->channels.irLibrary.files();
        // Turns the slider's 0 to 1 value into a file index: with 5 steps, 0.75 gives 4 x 0.75 =
        // 3, the fourth file.
        const int index = slider.steps < 2 ? 0 : juce::roundToInt ((float) (slider.steps - 1) * slider.getValue());
        // The slider keeps two steps even for an empty or one-file list, so the index can pass the
        // end: one file and a value of 1 give index 1. The subtitle then stays empty.
        if (index >= 0 && index < files.size())
            subtitle = files[index].getFileNameWithoutExtension().replaceCharacters ("-_", "  ").trim();
    }
    cabTitle = "CAB";
    cabSubtitle = subtitle;
    setTexts (cabLegend, cabTitle, cabSubtitle);
}

void CabinetSection::fillDrawnCabs (juce::PopupMenu& menu)
{
    if (engine == nullptr)
        return;
    auto& model = engine->channels;
    const bool on = model.cabinetOn();
    const int current = model.activeCabinetSlot();
    menu.addSectionHeader ("CABINET");
    // While the cabinet is off no slot is flagged as current; the flag goes to the CABINET OFF
    // entry instead.
    for (int i = 0; i < drawnCabCount (*engine); ++i)
        addChoice (menu, host.editor(), model.cabinetSlotLabel (i), on && i == current, [this, i]
        {
            // A pick switches the cabinet on too, even when the slot was already the active one.
            engine->channels.selectCabinetSlot (i);
            engine->channels.setCabinetOn (true);
            host.refreshChannelFace();
        });
    addSeparatorOnce (menu);
    addChoice (menu, host.editor(), "CABINET OFF", ! on, [this, on]
    {
        // The state was captured when the menu was filled, so the entry sets the opposite of what
        // the menu showed: chosen while the cabinet is off, it turns it on.
        engine->channels.setCabinetOn (! on);
        refreshCabLegend();
    });
}

void CabinetSection::showDrawnCabs()
{
    host.endTapRun();
    juce::PopupMenu menu;
    fillDrawnCabs (menu);
    host.showMenu (std::move (menu), menuAtMouse());
}

void CabinetSection::showCabs()
{
    host.endTapRun();
    // Besides leaving early without an engine, this builds the import, the chooser and the file
    // actions up front, which is why the keys below use them without a null test.
    if (cabinetFileActions() == nullptr)
        return;
    auto& editor = host.editor();
    auto panel = std::make_unique<CabPanel> (engine->channels, juce::Point<int> (editor.getWidth() - 72, editor.getHeight() - 72));
    // The panel's keys act only while the console, and with it this section, still exists.
    const juce::Component::SafePointer<juce::Component> alive (&editor);
    panel->onPick = [this, alive] (int i)
    {
        if (alive == nullptr)
            return;
        auto& model = engine->channels;
        // The file already loaded is not loaded again, but the cabinet is still switched on, so
        // picking it once more ends a bypass.
        if (i != model.userIrIndex())
            (void) model.loadIrFile (i);
        model.setCabinetOn (true);
        host.refreshChannelFace();
    };
    panel->onAdd = [this, alive] { if (alive != nullptr) cabinetImport()->chooseCabsToAdd(); };
    panel->onSave = [this, alive] { if (alive != nullptr) cabinetFileActions()->saveCab(); };
    panel->onRename = [this, alive] { if (alive != nullptr) cabinetFileActions()->renameCab(); };
    panel->onRemove = [this, alive] { if (alive != nullptr) cabinetFileActions()->removeCab(); };
    panel->onBypass = [this, alive]
    {
        if (alive == nullptr)
            return;
        // The state is read at the moment of the press, so repeated presses alternate between on
        // and off.
        auto& model = engine->channels;
        model.setCabinetOn (! model.cabinetOn());
        refreshCabLegend();
    };
    panel->onDone = [this, alive]
    {
        if (alive != nullptr)
            host.closeSheet();
    };
    host.showSheet (std::move (panel));
}

void CabinetSection::restep()
{
    if (engine == nullptr)
        return;
    const bool drawn = isDrawnCabinetMode();
    const int count = drawn ? drawnCabCount (*engine) : engine->channels.irLibrary.files().size();
    // Two steps is the minimum, so the division by steps - 1 below is never by zero. An IR list
    // with fewer than two files therefore gets a two-step slider, which is disabled at the end.
    const int steps = std::max (2, count);
    if (steps != slider.steps)
    {
        const int oldSteps = slider.steps;
        // The step number is kept, not the fraction. At 0.75 of 5 steps the slider is on step 3;
        // with 9 steps that becomes 3 / 8 = 0.375, and with 3 steps it is held to the last one,
        // step 2, at 1.0.
        const int step = oldSteps < 2 ? 0 : juce::jlimit (0, steps - 1, juce::roundToInt ((float) (oldSteps - 1) * slider.getValue()));
        slider.steps = steps;
        slider.setValue ((float) step / (float) (steps - 1));
        slider.repaint();
    }
    // Drawn cabinets can be stepped whatever their count, while IR files need at least two to
    // choose from.
    const bool stepping = drawn || count >= 2;
    if (drawn)
        slider.onStep = [this] (int i)
        {
            engine->channels.selectCabinetSlot (i);
            engine->channels.setCabinetOn (true);
            refreshCabLegend();
        };
    else if (stepping)
        slider.onStep = [this] (int i)
        {
            auto& model = engine->channels;
            // The index is checked against the list as it is when the step happens, since the list
            // may have changed after this handler was installed. A step onto the loaded file does
            // not load it again.
            if (i >= 0 && i < model.irLibrary.files().size() && i != model.userIrIndex())
                (void) model.loadIrFile (i);
            model.setCabinetOn (true);
            refreshCabLegend();
        };
    else
        slider.onStep = nullptr;
    slider.setAlpha (stepping ? 1.0f : 0.35f);
    slider.setEnabled (stepping);
}

void CabinetSection::placeCabSlider()
{
    // Fewer than two steps would make the division by steps - 1 below meaningless, so restep() has
    // to run before the slider can be placed.
    if (engine == nullptr || slider.steps < 2)
        return;
    const bool drawn = isDrawnCabinetMode();
    const int index = drawn ? engine->channels.activeCabinetSlot() : engine->channels.userIrIndex();
    // A negative index matches no position, so the slider stays where it is.
    if (index < 0)
        return;
    // An index past the last step rests at the end: with 4 steps, index 2 gives 2 / 3 and index 7
    // gives 1.
    const int step = juce::jlimit (0, slider.steps - 1, index);
    const float value = std::min (1.0f, (float) step / (float) (slider.steps - 1));
    // Rounding differences do not count as a move, so a slider already in place is neither set nor
    // repainted.
    if (std::abs (value - slider.getValue()) >= 1.0e-6f)
    {
        slider.setValue (value);
        slider.repaint();
    }
}
} // namespace meridian::face
