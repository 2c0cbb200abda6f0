/*
 * Lets the player choose a cabinet in two ways, from the drawn slots or from the impulse response
 * files, through a menu, a panel or the stepped slider. A choice goes to the engine's channel
 * model first and a refresh then shows it. `cabinetsChanged` fits the slider to the current list
 * and installs its step slot, while `placeCabSlider` moves it to what the model has selected. The
 * import helpers are built on first use, and a null engine leaves them unbuilt.
 */
#include "face/console/Console.h"

#include "face/console/NativeCabinetChooser.h"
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

// Host and chooser come before the import because its constructor takes both. Later calls return
// the same object; null means there is no engine.
CabinetImport* Console::cabinetImport()
{
    if (engine == nullptr)
        return nullptr;
    if (cabHost == nullptr)
        cabHost = std::make_unique<ConsoleCabinetHost> (*this);
    if (cabChooser == nullptr)
        cabChooser = std::make_unique<NativeCabinetChooser>();
    if (cabImport == nullptr)
        cabImport = std::make_unique<CabinetImport> (processor, engine->channels, *cabHost, *cabChooser);
    return cabImport.get();
}

CabinetFileActions* Console::cabinetFileActions()
{
    // Called for its effect as well as its result: it makes sure `cabHost` and `cabChooser` exist
    // before they are dereferenced below.
    if (cabinetImport() == nullptr)
        return nullptr;
    if (cabActions == nullptr)
        cabActions = std::make_unique<CabinetFileActions> (processor, engine->channels, *cabHost, *cabChooser);
    return cabActions.get();
}

void Console::addCabinets (const juce::StringArray& files)
{
    if (auto* import = cabinetImport())
        import->filesDropped (files);
}

void Console::fillDrawnCabs (juce::PopupMenu& menu)
{
    if (engine == nullptr)
        return;
    auto& model = engine->channels;
    const bool on = model.cabinetOn();
    const int current = model.activeCabinetSlot();
    menu.addSectionHeader ("CABINET");
    // A slot is marked only while the cabinet is on, so with it off the mark sits on "CABINET OFF"
    // alone.
    for (int i = 0; i < drawnCabCount (*engine); ++i)
        addChoice (menu, *this, model.cabinetSlotLabel (i), on && i == current, [i] (Console& c)
        {
            c.engine->channels.selectCabinetSlot (i);
            c.engine->channels.setCabinetOn (true);
            c.refreshChannelFace();
        });
    addSeparatorOnce (menu);
    addChoice (menu, *this, "CABINET OFF", ! on, [on] (Console& c)
    {
        // `on` is the state from when the menu was filled, so choosing the item while the cabinet
        // was off turns it on again.
        c.engine->channels.setCabinetOn (! on);
        c.refreshCabLegend();
    });
}

void Console::showDrawnCabs()
{
    endTapRun();
    juce::PopupMenu menu;
    fillDrawnCabs (menu);
    showMenu (std::move (menu));
}

void Console::showCabs()
{
    endTapRun();
    auto* actions = cabinetFileActions();
    if (actions == nullptr)
        return;
    auto panel = std::make_unique<CabPanel> (engine->channels, juce::Point<int> (getWidth() - 72, getHeight() - 72));
    // The panel's slots check this pointer because they may be called after the console has gone.
    juce::Component::SafePointer<Console> safe (this);
    panel->onPick = [safe] (int i)
    {
        if (safe == nullptr)
            return;
        auto& model = safe->engine->channels;
        // Picking the file already in use skips the load but still switches the cabinet on below.
        if (i != model.userIrIndex())
            (void) model.loadIrFile (i);
        model.setCabinetOn (true);
        safe->refreshChannelFace();
    };
    // The result needs no null check: this point is reached only with an engine, and that pointer
    // is const.
    panel->onAdd = [safe] { if (safe != nullptr) safe->cabinetImport()->chooseCabsToAdd(); };
    panel->onSave = [safe] { if (safe != nullptr) safe->cabinetFileActions()->saveCab(); };
    panel->onRename = [safe] { if (safe != nullptr) safe->cabinetFileActions()->renameCab(); };
    panel->onRemove = [safe] { if (safe != nullptr) safe->cabinetFileActions()->removeCab(); };
    panel->onBypass = [safe]
    {
        if (safe == nullptr)
            return;
        auto& model = safe->engine->channels;
        model.setCabinetOn (! model.cabinetOn());
        safe->refreshCabLegend();
    };
    panel->onDone = [safe]
    {
        // Closing goes through the sheet's own slot, and only if a sheet is still open.
        if (safe != nullptr && safe->currentSheet != nullptr && safe->currentSheet->onClose != nullptr)
            safe->currentSheet->onClose();
    };
    showSheet (std::move (panel));
}

void Console::cabinetsChanged()
{
    if (engine != nullptr)
    {
        const bool drawn = isDrawnCabinetMode();
        const int count = drawn ? drawnCabCount (*engine) : engine->channels.irLibrary.files().size();
        // At least 2, so that dividing by steps - 1 never divides by zero, even for an empty list.
        const int steps = std::max (2, count);
        auto& slider = *cabSlider;
        if (steps != slider.steps)
        {
            const int oldSteps = slider.steps;
            // Recovers the step from the old scale before changing it: 5 steps at 0.5 is step 2,
            // which on 9 steps becomes 2 / 8 = 0.25. A shorter list clamps it to the last step.
            const int step = oldSteps < 2 ? 0 : juce::jlimit (0, steps - 1, juce::roundToInt ((float) (oldSteps - 1) * slider.getValue()));
            slider.steps = steps;
            slider.setValue ((float) step / (float) (steps - 1));
            slider.repaint();
        }
        // Drawn slots can be stepped whatever their count; files need at least two.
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
                // The index is checked against the list as it is at the moment of the step, not as
                // it was when the slot was installed.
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
    // Outside the engine check, so the face is refreshed in an edition without channels too.
    refreshChannelFace();
}

void Console::placeCabSlider()
{
    if (engine == nullptr || cabSlider == nullptr || cabSlider->steps < 2)
        return;
    const bool drawn = isDrawnCabinetMode();
    const int index = drawn ? engine->channels.activeCabinetSlot() : engine->channels.userIrIndex();
    // A negative index means nothing is selected, and the slider stays where it is.
    if (index < 0)
        return;
    // An index past the end rests on the last step. Index 3 of 5 steps gives 3 / 4 = 0.75.
    const int step = juce::jlimit (0, cabSlider->steps - 1, index);
    const float value = std::min (1.0f, (float) step / (float) (cabSlider->steps - 1));
    // Skips the set and the repaint when the slider already stands there.
    if (std::abs (value - cabSlider->getValue()) >= 1.0e-6f)
    {
        cabSlider->setValue (value);
        cabSlider->repaint();
    }
}
} // namespace meridian::face
